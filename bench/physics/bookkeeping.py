#!/usr/bin/env python3
"""The physics layer's bookkeeping and the frame against Bullet's own step, from callgrind files.

For each file (a run of `sinkhole run` under `valgrind --tool=callgrind`) it prints, in instructions:
the physics step (Simulation::Step), Bullet's part of it (btDiscreteDynamicsWorld::stepSimulation,
the layer's near callback and lean passes inside it included, the write-back that rides on its
integration, Simulation::Integrated, left out), the game's trigger callbacks (what
Simulation::Deliver calls), the bookkeeping (the step less those two) as a share of the step, and
the whole frame (World::Frame) as a multiple of Bullet's step: the floor that Bullet's own work
sets for the frame.

    valgrind --tool=callgrind --callgrind-out-file=level5.cg build/release/src/app/sinkhole run \\
        --levels levels --data-dir /tmp/d --scene 5 --until result --autopilot collect
    bench/physics/bookkeeping.py level5.cg
"""
import re
import subprocess
import sys


def callees(path):
    """Each function's inclusive cost and what it calls, as callgrind_annotate's calling tree gives."""
    out = subprocess.run(['callgrind_annotate', '--inclusive=yes', '--threshold=100', '--tree=calling', path],
                         capture_output=True, text=True, check=True).stdout
    blocks, current = {}, None
    for line in out.splitlines():
        m = re.match(r'\s*([\d,]+) \([^)]*\)\s+(\*|>)\s+(.*)', line)
        if not m:
            current = None
            continue
        cost, kind, name = int(m.group(1).replace(',', '')), m.group(2), m.group(3)
        if kind == '*':
            current = name
            blocks[current] = (cost, [])
        elif current:
            blocks[current][1].append((cost, name))
    return blocks


def find(blocks, name):
    return next((v for k, v in blocks.items() if name in k), (0, []))


def main(paths):
    for path in paths:
        blocks = callees(path)
        step, inside = find(blocks, 'physics::Simulation::Step(float)')
        bullet = sum(cost for cost, name in inside if 'stepSimulation' in name)
        # The write-back runs inside Bullet's integration but is the layer's own work.
        integration = find(blocks, 'LeanDynamicsWorld::integrateTransforms(float)')[1]
        bullet -= sum(cost for cost, name in integration if 'Simulation::Integrated(int)' in name)
        game = sum(cost for cost, _ in find(blocks, 'physics::Simulation::Deliver()')[1])
        frame = find(blocks, 'World::Frame(float)')[0]
        book = step - bullet - game
        if not step or not bullet:
            print(f'{path}: no physics step in this profile')
            continue
        print(f'{path}: step {step / 1e6:.1f} M, Bullet {bullet / 1e6:.1f} M, callbacks {game / 1e6:.1f} M, '
              f'bookkeeping {book / 1e6:.1f} M = {100 * book / step:.1f} % of the step; '
              f'frame {frame / 1e6:.1f} M = {frame / bullet:.2f} x Bullet')


if __name__ == '__main__':
    main(sys.argv[1:])
