#!/usr/bin/env python3
"""Lays out the shipped levels: writes levels/scenes/level01.json ... level08.json and levels/build.json.

Each level is written here as a design: its track as straights and arcs, the road's width, the runner's
speed, a look, and what stands along the road, each thing at a distance along the track and an offset
across it. This script turns the design into a scene file: track points every few units, road tiles
that follow the curve, every stretch of things as an object placed on the track and turned with it (its
children in its own frame: x across the road, z along it), the finale past the finish line and the
wiring of the round controller, the player, the cameras and the interface.

    scripts/lay_levels.py            rewrite the scenes and the build list, then settle them
    scripts/lay_levels.py --check    fail if the files on disk differ from what the designs give

Settling is the game's own step (`sinkhole settle`): it loads each scene, lets its loose items come to
rest with nobody playing, and writes their poses to levels/settled/levelNN.json, which the scene names
and the loader applies. The script runs the built game for it: `--sinkhole PATH`, else $SINKHOLE, else
build/release or build/dev of this tree.

The scenes are the game's content; this script is only how they are kept consistent. Edit a design
here and run it again rather than editing a generated scene by hand.
"""
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "levels")

# --- the track ---------------------------------------------------------------------------------------


class Track:
    """Straights and arcs joined smoothly; heading in degrees, 0 along +z, 90 along +x (a right turn
    adds to it)."""

    def __init__(self, segments, start=(0.0, 0.0), heading=0.0):
        self.pieces = []  # (start distance, length, x, z, heading, curvature per unit, in degrees)
        x, z, h, d = start[0], start[1], heading, 0.0
        for seg in segments:
            if seg[0] == "S":
                length, k = float(seg[1]), 0.0
            else:
                radius, turn = float(seg[1]), float(seg[2])
                length, k = abs(math.radians(turn)) * radius, turn / (abs(math.radians(turn)) * radius)
            self.pieces.append((d, length, x, z, h, k))
            x, z, h = self._advance(x, z, h, k, length)
            d += length
        self.length = d
        self.end_heading = h

    @staticmethod
    def _advance(x, z, h, k, s):
        if abs(k) < 1e-9:
            r = math.radians(h)
            return x + s * math.sin(r), z + s * math.cos(r), h
        radius = math.degrees(1.0) / k  # signed: positive turns right
        h1 = h + k * s
        r0, r1 = math.radians(h), math.radians(h1)
        # The centre lies to the right for a right turn: right of heading h is (cos h, -sin h).
        cx, cz = x + radius * math.cos(r0), z - radius * math.sin(r0)
        return cx - radius * math.cos(r1), cz + radius * math.sin(r1), h1

    def sample(self, d):
        d = min(max(d, 0.0), self.length)
        for start, length, x, z, h, k in self.pieces:
            if d <= start + length + 1e-9:
                return self._advance(x, z, h, k, d - start)
        raise AssertionError("unreachable")

    def radius_at(self, d):
        for start, length, x, z, h, k in self.pieces:
            if d <= start + length + 1e-9:
                return math.inf if abs(k) < 1e-9 else abs(math.degrees(1.0) / k)
        return math.inf

    def place(self, d, side):
        """World x, z of the point `side` to the right of the track's middle at distance d, and the
        heading there."""
        x, z, h = self.sample(d)
        r = math.radians(h)
        return x + side * math.cos(r), z - side * math.sin(r), h

    def points(self, step=5.0):
        n = max(2, int(math.ceil(self.length / step)))
        return [self.sample(self.length * i / n) for i in range(n + 1)]


# --- numbers as the scene files write them -----------------------------------------------------------


def num(v):
    v = round(float(v), 2)
    if v == int(v):
        return int(v)
    return v


def vec(*vs):
    return [num(v) for v in vs]


def fine(v):
    """A number written to a tenth of a millimetre: for the off-lattice places of items."""
    v = round(float(v), 4)
    if v == int(v):
        return int(v)
    return v


# Everything else in a level is round: places to a centimetre, the runner's steps (its speed over
# 60 steps a second), the hole's mouth (0.95 of its radius each way), the bot's steering targets (a
# quarter unit apart). Items on that lattice would have the edge of the mouth land exactly on a face
# at some step, so whether the two overlap would hang on the micrometre an item settles by. Each
# group of items is shifted by a few millimetres instead, an odd multiple of 1/1200 (half the
# lattice's finest step, 1/600) plus a little, so that the two always miss each other by about
# a millimetre.
LATTICE = 1 / 600


def off_lattice(k, salt):
    """Shift of the k-th group of items of a level, across (salt 0) or along (salt 1) the road:
    0.8 mm plus 0 to 11 steps of the lattice, spread so that neighbouring groups differ."""
    m = (k * (5 if salt else 7) + (3 if salt else 1)) % 12
    return 0.0008 + m * LATTICE


def js(value):
    """Compact JSON on one line."""
    return json.dumps(value, separators=(", ", ": "))


# --- what stands on the road -------------------------------------------------------------------------

PREFAB = {
    "cube": ("prefabs/item_cube.json", 0.25),
    "ball": ("prefabs/item_ball.json", 0.3),
    "barrel": ("prefabs/item_barrel.json", 0.5),
    "crate": ("prefabs/item_crate.json", 0.55),
    "enemy": ("prefabs/enemy.json", 0.0),
    "sitting": ("prefabs/enemy_sitting.json", 0.04),
    "bomb": ("prefabs/bomb.json", 0.0),
    "saw": ("prefabs/saw.json", 0.0),
}
ITEMS = ("cube", "ball", "barrel", "crate")  # the things that lie loose on the road and settle
HALF = {"cube": 0.25, "ball": 0.3, "barrel": 0.3, "crate": 0.55}  # an item's half width on the road
BOMB_RADIUS = 0.5


def grid(kind, nx, nz, x0, z0, dx=0.7, dz=1.2, ny=1, dy=0.5):
    return {"kind": kind, "n": (nx, ny, nz), "start": (x0, z0), "step": (dx, dy, dz)}


def row(kind, n, x, z0, dz=1.2):
    return grid(kind, 1, n, x, z0, 0, dz)


def one(kind, x, z):
    return grid(kind, 1, 1, x, z)


def field(kind, width, rows, x_mid, z0, dx=0.7, dz=1.2, layers=1):
    nx = max(1, int(round(width / dx)) + 1)
    return grid(kind, nx, rows, x_mid - (nx - 1) * dx / 2, z0, dx, dz, layers)


class Level:
    def __init__(self, index, name, segments, road, speed, look, finale, sockets=0, note=""):
        self.index, self.name, self.road, self.speed, self.look = index, name, road, speed, look
        self.track = Track(segments)
        self.clamp = round(road / 2 - 2.3, 2)
        self.finale, self.sockets, self.note = finale, sockets, note
        self.stretches = []  # (distance, name, [things])
        self.gates, self.saws, self.magnets, self.toys, self.fleeing = [], [], [], [], []
        # The finish line stands 70 before the end of the track; beyond it the ground is flat and
        # straight (heading 0) for the finale's set piece.
        self.finish = self.track.length - 70
        assert abs(self.track.end_heading) < 1e-6, f"level {index}: the last straight must face +z"
        assert self.track.sample(self.finish - 20)[2] == 0, f"level {index}: the finish must be on the last straight"

    def stretch(self, d, name, *things):
        self.stretches.append((d, name, list(things)))

    def gate(self, d, plus, minus):
        self.gates.append((d, plus, minus))

    def saw(self, d, x, slide=None):
        assert abs(x) >= 1.5, f"level {self.index}: a saw at {d} must stand 1.5 or more to one side"
        self.saws.append((d, x, slide))

    def magnet(self, d, side=1):
        """A magnet pickup at the road's edge on `side` (+1 right, -1 left), so that it is taken by
        choice."""
        self.magnets.append((d, side * (self.clamp - 0.3)))

    def toy(self, d, kind):
        self.toys.append((d, kind))

    def flee(self, d, n, x0=-1.2, dx=1.2, speed=5):
        """A crowd that runs off along +z as the hole comes near: on a stretch that heads along +z
        (d None: on the last straight, 14 before the finish, past the last stretch)."""
        self.fleeing.append((d, n, x0, dx, speed))

    LANE = 1.8  # a hole of radius 1 (its mouth 0.95 across each way) passes this far from a thing's middle

    def keep_lanes(self):
        """Leaves every stretch a lane that a small hole can run through untouched, so that a player
        who gathers nothing can be told apart from one who gathers well. Where none is free, the
        things in the cheapest lane are taken out: the lane that holds the fewest, no bomb, and lies
        nearest the previous stretch's."""
        lane = 0.0
        xs = [i / 10 for i in range(int(-self.clamp * 10), int(self.clamp * 10) + 1)]
        for d, name, things in sorted(self.stretches, key=lambda s: s[0]):
            def columns(t):
                return [t["start"][0] + i * t["step"][0] for i in range(t["n"][0])]
            def cost(x):
                return sum(math.inf if t["kind"] == "bomb" else t["n"][1] * t["n"][2]
                           for t in things for cx in columns(t) if abs(cx - x) < self.LANE)
            best = min(xs, key=lambda x: (cost(x) + 3 * abs(x - lane), abs(x - lane)))
            assert cost(best) < math.inf, f"level {self.index}: {name} at {d:.0f} has bombs across every lane"
            lane = best
            kept = []
            for t in things:
                cols = [cx for cx in columns(t) if abs(cx - lane) >= self.LANE]
                if not cols:
                    continue
                if len(cols) < t["n"][0]:
                    # Columns are taken from one end or the other, or the middle: keep the widest run.
                    t = dict(t, n=(len(cols), t["n"][1], t["n"][2]), start=(min(cols), t["start"][1]))
                    if t["n"][0] > 1 and any(abs(c - lane) < self.LANE for c in columns(t)):
                        left = [c for c in cols if c < lane]
                        right = [c for c in cols if c > lane]
                        keep = left if len(left) >= len(right) else right
                        kept.append(dict(t, n=(len(keep), t["n"][1], t["n"][2]), start=(min(keep), t["start"][1])))
                        other = right if keep is left else left
                        if other:
                            kept.append(dict(t, n=(len(other), t["n"][1], t["n"][2]), start=(min(other), t["start"][1])))
                        continue
                kept.append(t)
            things[:] = kept

    def clear_bombs(self):
        """Takes out of each stretch the items that a bomb of it would overlap (its shell is a ball of
        0.5 standing on the road). A bomb is kinematic: an item placed inside it is thrown out at the
        first step, bumps its neighbours, and the field would not start at rest. A grid that loses
        cells is written as runs of whole columns, row by row (rows alike merged)."""
        for _, _, things in self.stretches:
            bombs = [(t["start"][0], t["start"][1]) for t in things if t["kind"] == "bomb"]
            if not bombs:
                continue
            kept = []
            for t in things:
                if t["kind"] not in ITEMS:
                    kept.append(t)
                    continue
                half = HALF[t["kind"]]
                (nx, ny, nz), (x0, z0), (dx, dy, dz) = t["n"], t["start"], t["step"]
                def free(ix, iz):
                    x, z = x0 + ix * dx, z0 + iz * dz
                    return all(math.hypot(max(abs(x - bx) - half, 0), max(abs(z - bz) - half, 0)) >= BOMB_RADIUS + 0.05
                               for bx, bz in bombs)
                rows = [tuple(ix for ix in range(nx) if free(ix, iz)) for iz in range(nz)]
                if all(len(r) == nx for r in rows):
                    kept.append(t)
                    continue
                iz = 0
                while iz < nz:
                    end = iz
                    while end + 1 < nz and rows[end + 1] == rows[iz]:
                        end += 1
                    run_start = None
                    cols = list(rows[iz]) + [None]
                    for i, ix in enumerate(cols):
                        if run_start is None:
                            run_start = ix
                        elif ix is None or ix != cols[i - 1] + 1:
                            n_run = cols[i - 1] - run_start + 1
                            kept.append(dict(t, n=(n_run, ny, end - iz + 1), start=(x0 + run_start * dx, z0 + iz * dz)))
                            run_start = ix
                    iz = end + 1
            things[:] = kept

    def spread(self):
        """Spreads the designed distances over the whole road (the designs are written for a road of
        about 300), fills the longer empty gaps with trails of things, and checks the fleeing crowds'
        headings."""
        used = [d for d, _, _ in self.stretches] + [g[0] for g in self.gates] + [s[0] for s in self.saws] + \
               [m[0] for m in self.magnets] + [t[0] for t in self.toys] + [f[0] for f in self.fleeing if f[0] is not None]
        k = (self.finish - 20) / (max(used) + 8)
        self.stretches = [(d * k, n, t) for d, n, t in self.stretches]
        self.gates = [(d * k, p, m) for d, p, m in self.gates]
        self.saws = [(d * k, x, s) for d, x, s in self.saws]
        self.magnets = [(d * k, x) for d, x in self.magnets]
        self.toys = [(d * k, t) for d, t in self.toys]
        self.fleeing = [((self.finish - 14) if d is None else d * k, n, x0, dx, sp) for d, n, x0, dx, sp in self.fleeing]
        for d, *_ in self.fleeing:
            h = self.track.sample(d)[2]
            assert abs(h) <= 20, f"level {self.index}: a fleeing crowd at {d:.0f} runs along +z; the road heads {h:.0f}"
        busy = sorted([(d - 1, d + 9) for d, _, _ in self.stretches] + [(d - 3, d + 3) for d, _, _ in self.gates] +
                      [(d - 5, d + 5) for d, _, _ in self.saws] + [(d - 2, d + 2) for d, _ in self.magnets] +
                      [(d - 5, d + 6) for d, _ in self.toys] + [(d - 2, d + 6) for d, *_ in self.fleeing])
        side, last = 1, 4.0
        for lo, hi in busy + [(self.finish - 6, self.finish)]:
            gap = lo - last
            if gap > 12:
                z0 = last + (gap - 8) / 2
                self.stretches.append((z0, "Trail", [row("ball", 6, 1.8 * side, 0, 1.2), row("cube", 6, -1.8 * side, 0.6, 1.2)]))
                side = -side
            last = max(last, hi)


# --- the designs --------------------------------------------------------------------------------------

# The player's hole has a dark rim (about 48 in Rec. 601 luma as drawn): every road is light enough to
# stand 40 or more above it, so that the hole reads on every level, and grey, so that the saws' red
# reads as danger on it.
LOOKS = {
    "meadow": {"ground": "#7cc35a", "road": "#5d6470", "edge": "#f2f2f2", "sky": "#9fd4f5"},
    "autumn": {"ground": "#c98c3a", "road": "#6e6a74", "edge": "#ffe08a", "sky": "#f4c99a"},
    "desert": {"ground": "#e3c27d", "road": "#6f6258", "edge": "#fff4d6", "sky": "#ffd9a0"},
    "snow": {"ground": "#eef3f8", "road": "#5a6678", "edge": "#7fb3ff", "sky": "#cfe3f4"},
    "dusk": {"ground": "#5f8d4e", "road": "#66707f", "edge": "#ff9f5a", "sky": "#f29e7b"},
    "moss": {"ground": "#4f9b6a", "road": "#596066", "edge": "#d8f59a", "sky": "#b8e6d8"},
    "lava": {"ground": "#6b4a3e", "road": "#6b6870", "edge": "#ff6a2a", "sky": "#e8a68a"},
    "night": {"ground": "#3e6f5a", "road": "#5f6b82", "edge": "#5ee0ff", "sky": "#7f95c9"},
}


def warm_up(lv, d, width=2.0):
    lv.stretch(d, "WarmUp", field("cube", width, 6, 0, 0), row("ball", 5, -2.2, 1), row("ball", 5, 2.2, 1))


def bomb_field(lv, d, name="BombField", kind="cube", width=4.5, rows=6, bombs=((0, 3),)):
    lv.stretch(d, name, field(kind, width, rows, 0, 0), *[one("bomb", x, z) for x, z in bombs])


def crowd(lv, d, name="Crowd", standing=(3, 2), sitting=3, side=1):
    nx, nz = standing
    things = [grid("enemy", nx, nz, -1.2 * (nx - 1) / 2 - 0.6 * side, 1, 1.2, 1.5)]
    if sitting:
        things.append(row("sitting", sitting, 2.6 * side, 0.5, 2))
    lv.stretch(d, name, *things)


def levels():
    out = []

    # 1: a gentle S on a wide road; the duel with three sockets.
    lv = Level(1, "First Bend", [("S", 45), ("R", 90, 30), ("S", 30), ("R", 90, -30), ("S", 40), ("R", 120, 15),
                                 ("R", 120, -15), ("S", 110)],
               road=11, speed=10, look="meadow", finale="duel", sockets=3,
               note="a gentle S; learn to steer, one saw, two gates")
    warm_up(lv, 10)
    bomb_field(lv, 28, bombs=((0, 3),))
    lv.gate(46, (20, 10), (-10, -10))
    crowd(lv, 56)
    lv.magnet(72, 1)
    lv.stretch(78, "MagnetField", field("ball", 1.6, 7, -3.2, 0, 0.8, 1.4), field("ball", 1.6, 7, 3.2, 0, 0.8, 1.4),
               field("cube", 1.2, 4, 0, 3))
    lv.stretch(100, "Lane", row("cube", 7, 2.2, 0), row("cube", 7, -2.2, 0))
    lv.toy(110, "rocket")
    lv.saw(124, -1.7)
    lv.stretch(128, "AfterSaw", field("cube", 2.0, 5, 1.4, 0))
    lv.stretch(140, "BigField", field("cube", 5, 5, 0, 0, 1.0, 1.2, 2), one("bomb", 0, 7))
    lv.stretch(158, "Crates", row("crate", 3, -3.2, 0, 2.5), row("crate", 3, 3.2, 0, 2.5), field("barrel", 2, 3, 0, 1, 1, 1.6))
    lv.gate(176, (30, 15), (-10, -10))
    crowd(lv, 186, "SecondCrowd", (2, 3), 3, -1)
    lv.stretch(204, "Heap", field("cube", 4, 4, 0, 0, 1.0, 1.2, 2), one("bomb", -3.4, 2), one("bomb", 3.4, 2))
    lv.stretch(222, "Run-in", field("ball", 3, 5, 0, 0, 0.8, 1.2))
    lv.stretch(240, "LastHeap", field("crate", 3, 3, 0, 0, 1.5, 1.5))
    out.append(lv)

    # 2: one long sweep to the left, then a long right; fields on the inside of the bends.
    lv = Level(2, "Long Sweep", [("S", 35), ("R", 70, -70), ("S", 35), ("R", 70, 70), ("S", 30), ("R", 150, 20),
                                 ("R", 150, -20), ("S", 100)],
               road=12, speed=10.5, look="autumn", finale="duel", sockets=4,
               note="two long bends on a wide road; fields on the inside of each bend")
    warm_up(lv, 8, 3)
    lv.toy(20, "robot")
    lv.stretch(26, "Barrels", row("barrel", 5, -2.6, 0, 1.6), field("cube", 2.4, 5, 1.4, 0))
    lv.stretch(40, "InsideLeft", field("cube", 2.5, 6, -2.6, 0), field("ball", 1.5, 6, 2.8, 0, 0.8))
    lv.stretch(56, "BombsLeft", field("cube", 4, 5, 0, 0), one("bomb", -2.5, 2.4), one("bomb", 1.5, 4.8))
    lv.gate(74, (20, 10), (-20, -10))
    crowd(lv, 84, "Crowd", (4, 2), 0)
    lv.stretch(100, "Crates", row("crate", 4, -3.6, 0, 2.4), row("crate", 4, 3.6, 0, 2.4), field("ball", 2, 6, 0, 0, 0.8))
    lv.magnet(118, 1)
    lv.stretch(124, "MagnetArc", field("ball", 2.0, 7, -3.4, 0, 0.8, 1.3), field("cube", 2.0, 7, 3.4, 0, 0.7, 1.3))
    lv.saw(146, 2.0)
    lv.stretch(150, "PastTheSaw", field("cube", 2.5, 6, -0.8, 0))
    lv.toy(160, "helicopter")
    lv.stretch(168, "InsideRight", field("cube", 3, 6, 2.4, 0, 0.7, 1.2, 2), one("bomb", -1, 3))
    crowd(lv, 186, "SittingCrowd", (2, 2), 4, 1)
    lv.gate(204, (30, 15), (-20, -15))
    lv.stretch(214, "Heap", field("cube", 5, 4, 0, 0, 1.0, 1.2, 2), one("bomb", 0, 6))
    lv.saw(234, -2.2)
    lv.stretch(238, "Crossing", field("ball", 2.6, 5, 1.8, 0, 0.8))
    lv.stretch(252, "Barrels2", field("barrel", 4, 3, 0, 0, 1.2, 1.6))
    lv.stretch(268, "Finale", field("crate", 3, 3, 0, 0, 1.5, 1.5), grid("enemy", 4, 1, -1.8, 6, 1.2, 1))
    out.append(lv)

    # 3: a zigzag of short bends on a narrow road; the first boss.
    lv = Level(3, "Zigzag", [("S", 30), ("R", 45, 35), ("R", 45, -70), ("R", 45, 70), ("R", 45, -70), ("R", 45, 35),
                             ("S", 40), ("R", 60, -30), ("R", 60, 30), ("S", 100)],
               road=10, speed=11, look="desert", finale="boss",
               note="short bends left and right on a narrow road; bombs on the racing line")
    warm_up(lv, 8)
    lv.toy(18, "dancer")
    lv.stretch(26, "Bend1", field("cube", 2.5, 6, 0.8, 0), one("bomb", -1.6, 4))
    lv.stretch(44, "Bend2", field("ball", 2.5, 6, -0.8, 0, 0.8), one("bomb", 1.6, 3))
    lv.gate(62, (20, 10), (-10, -10))
    crowd(lv, 72, "Crowd", (3, 2), 2, -1)
    lv.stretch(90, "Bend3", field("cube", 3, 6, 0, 0), one("bomb", 0, 2.5), one("bomb", 0, 5.5))
    lv.saw(108, 1.6)
    lv.stretch(112, "Lane", row("cube", 8, -0.6, 0, 1), row("cube", 8, -1.2, 0, 1))
    lv.magnet(128, 1)
    lv.stretch(134, "MagnetZig", field("ball", 1.2, 7, -2.4, 0, 0.6, 1.3), field("ball", 1.2, 7, 2.4, 0, 0.6, 1.3))
    lv.stretch(152, "Barrels", field("barrel", 3, 3, 0, 0, 1.0, 1.6), one("bomb", 2.2, 1))
    lv.gate(170, (30, 15), (-20, -10))
    crowd(lv, 180, "SecondCrowd", (3, 3), 3, 1)
    lv.saw(200, -1.6)
    lv.stretch(204, "AfterSaw", field("cube", 2.4, 6, 0.9, 0, 0.6, 1.1, 2))
    lv.stretch(222, "Straight", field("cube", 4, 6, 0, 0, 1.0, 1.2, 2), row("crate", 3, -3.2, 0, 2.4), row("crate", 3, 3.2, 0, 2.4))
    lv.stretch(240, "Sway", field("ball", 3, 6, 0, 0, 0.75), one("bomb", -2, 3), one("bomb", 2, 6))
    lv.stretch(258, "Ammunition", field("crate", 3, 3, 0, 0, 1.5, 1.5), field("cube", 3, 2, 0, 5))
    out.append(lv)

    # 4: a hairpin; the battery toys appear, the duel with four sockets.
    lv = Level(4, "Hairpin", [("S", 50), ("R", 50, -90), ("S", 30), ("R", 40, 180), ("S", 30), ("R", 50, -90),
                              ("S", 30), ("R", 90, -20), ("R", 90, 20), ("S", 110)],
               road=11, speed=11, look="snow", finale="duel", sockets=4,
               note="a hairpin turn back and a loop out again; two battery toys on the road")
    warm_up(lv, 10)
    lv.stretch(28, "Entry", field("cube", 4, 6, 0, 0, 0.8), one("bomb", 0, 3))
    lv.toy(44, "rocket")
    lv.stretch(52, "FirstTurn", field("ball", 3, 6, 1.2, 0, 0.8), row("barrel", 4, -2.6, 0, 1.8))
    crowd(lv, 72, "Crowd", (3, 2), 3, 1)
    lv.gate(96, (20, 10), (-20, -20))
    lv.stretch(106, "PinEntry", field("cube", 2.5, 6, 2, 0), one("bomb", -1.5, 3))
    lv.stretch(124, "PinTop", field("cube", 3, 6, 1.8, 0, 0.7, 1.1, 2), one("bomb", -2, 4))
    lv.saw(144, -1.8)
    lv.stretch(148, "PinExit", field("ball", 2.5, 6, 0.9, 0, 0.8))
    lv.magnet(166, 1)
    lv.stretch(172, "MagnetPin", field("cube", 1.5, 7, -3.2, 0, 0.75, 1.3), field("cube", 1.5, 7, 3.2, 0, 0.75, 1.3))
    lv.toy(196, "robot")
    lv.stretch(204, "Barrels", field("barrel", 4, 3, 0, 0, 1.2, 1.6), one("bomb", 0, 5))
    crowd(lv, 222, "SecondCrowd", (4, 2), 0)
    lv.gate(240, (30, 15), (-10, -10))
    lv.saw(256, 1.6)
    lv.stretch(260, "Crates", row("crate", 3, -2.6, 0, 2.4), field("cube", 2, 5, 0.6, 0))
    lv.stretch(278, "Heap", field("cube", 5, 4, 0, 0, 1.0, 1.2, 2), one("bomb", -3.4, 2), one("bomb", 3.4, 2))
    lv.flee(None, 5)
    lv.stretch(314, "LastField", field("crate", 3, 3, 0, 0, 1.5, 1.5))
    out.append(lv)

    # 5: a wide sweep of three quarters of a turn and back; the second boss.
    lv = Level(5, "Lakeside Loop", [("S", 40), ("R", 80, -135), ("S", 25), ("R", 50, 90), ("R", 50, 90), ("S", 30),
                                    ("R", 80, -45), ("S", 110)],
               road=12, speed=11.5, look="moss", finale="boss",
               note="a long curl round to the left, a fast double right, a fleeing crowd")
    warm_up(lv, 10, 3)
    lv.stretch(26, "Start", field("cube", 5, 6, 0, 0), one("bomb", -1.2, 3), one("bomb", 1.6, 5))
    lv.flee(16, 4, -1.8, 1.2, 5)
    lv.gate(46, (20, 10), (-10, -10))
    lv.stretch(56, "Curl1", field("ball", 3, 6, -2.4, 0, 0.8), field("cube", 2, 6, 2.6, 0))
    lv.saw(78, 1.6, slide=(1.6, 3.0))
    lv.stretch(82, "Curl2", field("cube", 3, 6, -0.6, 0, 0.7, 1.2, 2))
    crowd(lv, 100, "Crowd", (4, 2), 3, 1)
    lv.stretch(118, "Curl3", field("barrel", 4, 3, 0, 0, 1.2, 1.6), one("bomb", -3.6, 1), one("bomb", 3.6, 3))
    lv.magnet(136, -1)
    lv.stretch(142, "MagnetCurl", field("ball", 1.6, 7, -3.8, 0, 0.8, 1.3), field("ball", 1.6, 7, 3.8, 0, 0.8, 1.3),
               field("cube", 1.5, 5, 0, 2))
    lv.gate(166, (30, 15), (-20, -20))
    lv.stretch(176, "Turn1", field("cube", 4, 6, 1.5, 0, 0.8), one("bomb", -2.4, 3))
    lv.saw(196, -2.4)
    lv.saw(214, 2.0)
    lv.stretch(199, "Between", row("cube", 9, 1.4, 0, 1.2))
    lv.stretch(220, "Turn2", field("cube", 4, 6, 0, 0, 0.8, 1.2, 2))
    crowd(lv, 240, "SecondCrowd", (3, 3), 4, -1)
    lv.stretch(258, "Crates", row("crate", 4, -3.4, 0, 2.4), row("crate", 4, 3.4, 0, 2.4), field("ball", 2, 6, 0, 0, 0.8))
    lv.gate(280, (20, 10), (-30, -20))
    lv.stretch(290, "Ammunition", field("cube", 5, 6, 0, 0, 1.0, 1.2, 2), one("bomb", 0, 4))
    lv.stretch(310, "LastHeap", field("crate", 3, 3, 0, 0, 1.5, 1.5), field("barrel", 3, 2, 0, 5, 1.5, 1.6))
    out.append(lv)

    # 6: a snake of tight bends on the narrowest road; toys and the duel with five sockets.
    lv = Level(6, "Snake", [("S", 30), ("R", 38, 50), ("R", 38, -100), ("R", 38, 100), ("R", 38, -100), ("R", 38, 100),
                            ("R", 38, -50), ("S", 30), ("R", 60, 40), ("R", 60, -40), ("S", 110)],
               road=9.6, speed=12, look="dusk", finale="duel", sockets=5,
               note="tight bends one after another on the narrowest road; sliding saw, three toys")
    warm_up(lv, 8)
    lv.stretch(22, "Entry", field("cube", 3, 5, 0, 0), one("bomb", 0, 2))
    lv.toy(40, "dancer")
    lv.stretch(48, "S1", field("ball", 2.5, 6, 0.8, 0, 0.8), one("bomb", -1.8, 3))
    crowd(lv, 66, "Crowd", (3, 2), 0)
    lv.gate(84, (20, 10), (-20, -20))
    lv.stretch(94, "S2", field("cube", 2.5, 6, -0.8, 0, 0.7, 1.1, 2), one("bomb", 1.8, 2))
    lv.saw(114, 1.6, slide=(1.6, 2.6))
    lv.stretch(118, "S3", field("cube", 2.5, 6, -0.5, 0))
    lv.magnet(134, 1)
    lv.stretch(140, "MagnetS", field("ball", 1.0, 7, -2.6, 0, 0.5, 1.3), field("ball", 1.0, 7, 2.6, 0, 0.5, 1.3))
    lv.toy(160, "helicopter")
    lv.stretch(168, "S4", field("barrel", 3, 3, 0, 0, 1.0, 1.6), one("bomb", -2, 5))
    crowd(lv, 186, "SittingCrowd", (2, 2), 3, -1)
    lv.gate(204, (30, 15), (-10, -20))
    lv.saw(220, -1.7)
    lv.stretch(224, "S5", field("cube", 2.4, 6, 0.8, 0, 0.6, 1.1, 2))
    lv.stretch(242, "Bombs", field("ball", 3, 6, 0, 0, 0.75), one("bomb", 0, 3))
    lv.toy(262, "robot")
    lv.stretch(270, "Crates", row("crate", 3, -2.4, 0, 2.4), row("crate", 3, 2.4, 0, 2.4), field("cube", 1.5, 6, 0, 0))
    lv.stretch(288, "Heap", field("cube", 4, 4, 0, 0, 1.0, 1.2, 2))
    lv.stretch(306, "Run-in", field("ball", 3, 5, 0, 0, 0.8), one("bomb", 0, 3))
    lv.flee(None, 5, -2.4, 1.2, 6)
    lv.stretch(344, "LastField", field("crate", 3, 3, 0, 0, 1.5, 1.5))
    out.append(lv)

    # 7: two hairpins, a Z on the map; the third boss, strongest yet.
    lv = Level(7, "Switchback", [("S", 40), ("R", 45, 90), ("S", 20), ("R", 35, -180), ("S", 40), ("R", 35, 180),
                                 ("S", 20), ("R", 45, -90), ("S", 30), ("R", 80, -30), ("R", 80, 30), ("S", 110)],
               road=11, speed=12.5, look="lava", finale="boss",
               note="two hairpins in a Z, denser bombs and saws, two toys and gates that take on both sides")
    warm_up(lv, 8)
    lv.stretch(24, "Entry", field("cube", 4, 6, 0, 0), one("bomb", -1, 2), one("bomb", 1.5, 5))
    lv.toy(42, "rocket")
    lv.stretch(52, "Turn1", field("ball", 3, 6, 1.4, 0, 0.8), one("bomb", -2, 4))
    crowd(lv, 72, "Crowd", (3, 2), 3, 1)
    lv.gate(90, (-10, -10), (-30, -20))
    lv.stretch(100, "Pin1In", field("cube", 3, 6, 1.6, 0, 0.7, 1.2, 2), one("bomb", -2.2, 3))
    lv.saw(120, -1.6, slide=(-1.6, -3.0))
    lv.stretch(124, "Pin1Top", field("cube", 2.5, 6, 0.7, 0))
    lv.stretch(142, "Pin1Out", field("barrel", 3, 3, 0, 0, 1.0, 1.6), one("bomb", 2.4, 2))
    lv.magnet(160, 1)
    lv.stretch(166, "MagnetMid", field("ball", 1.6, 7, -3.4, 0, 0.8, 1.3), field("cube", 1.6, 7, 3.4, 0, 0.8, 1.3))
    lv.toy(188, "dancer")
    lv.stretch(196, "Pin2In", field("cube", 3, 6, -1.5, 0, 0.7, 1.2, 2), one("bomb", 2.2, 3))
    lv.saw(216, 1.6, slide=(1.6, 3.0))
    lv.stretch(220, "Pin2Top", field("ball", 2.5, 6, -0.8, 0, 0.8))
    crowd(lv, 238, "SecondCrowd", (4, 2), 0)
    lv.gate(256, (30, 15), (-20, -20))
    lv.stretch(266, "Pin2Out", field("cube", 5, 4, 0, 0, 1.0, 1.2, 2), one("bomb", -3.4, 2), one("bomb", 3.4, 2))
    lv.saw(286, -1.6, slide=(-1.6, -3.0))
    lv.stretch(290, "Lane", row("cube", 8, 0.0, 0, 1.1), row("cube", 8, 0.8, 0, 1.1))
    lv.stretch(306, "Crates", row("crate", 3, -3.2, 0, 2.4), row("crate", 3, 3.2, 0, 2.4), field("ball", 2, 6, 0, 0, 0.8))
    lv.stretch(324, "Ammunition", field("cube", 5, 6, 0, 0, 1.0, 1.2, 2), one("bomb", 0, 3))
    lv.flee(None, 6, -3, 1.2, 6)
    lv.stretch(352, "LastHeap", field("crate", 3, 3, 0, 0, 1.5, 1.5), field("barrel", 3, 2, 0, 5, 1.5, 1.6))
    out.append(lv)

    # 8: the grand tour: every kind of bend, the fastest runner, the duel with five sockets.
    lv = Level(8, "Grand Tour", [("S", 25), ("R", 60, 60), ("R", 40, -120), ("R", 60, 60), ("S", 20), ("R", 40, 180),
                                 ("S", 20), ("R", 40, -180), ("S", 20), ("R", 45, 45), ("R", 45, -45), ("S", 110)],
               road=10.4, speed=13, look="night", finale="duel", sockets=5,
               note="every kind of bend, the fastest runner, toys, sliding saws and gates that take")
    warm_up(lv, 8)
    lv.stretch(22, "Entry", field("cube", 3, 5, 0, 0), one("bomb", 0, 2.5))
    lv.toy(38, "helicopter")
    lv.stretch(46, "Wave1", field("ball", 2.5, 6, 0.8, 0, 0.8), one("bomb", -1.8, 3))
    crowd(lv, 64, "Crowd", (3, 2), 3, 1)
    lv.gate(82, (20, 10), (-20, -20))
    lv.stretch(92, "Wave2", field("cube", 2.5, 6, -0.8, 0, 0.7, 1.1, 2), one("bomb", 1.8, 2))
    lv.saw(112, 1.6, slide=(1.6, 3.0))
    lv.stretch(116, "Wave3", field("cube", 2.5, 6, -0.8, 0))
    lv.magnet(132, 1)
    lv.stretch(138, "MagnetWave", field("ball", 1.2, 7, -2.8, 0, 0.6, 1.3), field("ball", 1.2, 7, 2.8, 0, 0.6, 1.3))
    lv.toy(158, "robot")
    lv.stretch(166, "PinIn", field("barrel", 3, 3, 0, 0, 1.0, 1.6), one("bomb", 2, 5))
    crowd(lv, 184, "SittingCrowd", (2, 2), 3, -1)
    lv.gate(200, (-10, -10), (-40, -30))
    lv.saw(216, -1.6, slide=(-1.6, -3.0))
    lv.stretch(220, "PinTop", field("cube", 2.4, 6, 0.9, 0, 0.6, 1.1, 2))
    lv.stretch(238, "PinOut", field("ball", 3, 6, 0, 0, 0.75), one("bomb", 0, 3))
    lv.toy(258, "dancer")
    lv.stretch(266, "Pin2In", field("cube", 3, 6, 1.4, 0, 0.7, 1.2, 2), one("bomb", -2, 3))
    lv.saw(286, 1.6, slide=(1.6, 2.4))
    lv.stretch(290, "Pin2Top", field("cube", 2.5, 6, -1.2, 0))
    crowd(lv, 306, "ThirdCrowd", (4, 2), 0)
    lv.gate(322, (30, 15), (-10, -10))
    lv.toy(334, "rocket")
    lv.stretch(342, "Crates", row("crate", 3, -2.6, 0, 2.4), row("crate", 3, 2.6, 0, 2.4), field("cube", 1.5, 6, 0, 0))
    lv.stretch(360, "Heap", field("cube", 4, 4, 0, 0, 1.0, 1.2, 2), one("bomb", -3.2, 2), one("bomb", 3.2, 2))
    lv.flee(None, 6, -3, 1.2, 6)
    lv.stretch(396, "LastField", field("crate", 3, 3, 0, 0, 1.5, 1.5))
    out.append(lv)
    return out


# --- writing a scene ---------------------------------------------------------------------------------

SOCKETS = ["duel/finalCar/socket%d" % i for i in range(5)]
TOYS = {k: "prefabs/battery_toy_%s.json" % k for k in ("rocket", "robot", "dancer", "helicopter")}


def ref(i, component=None):
    r = {"ref": i}
    if component:
        r["component"] = component
    return r


class Writer:
    def __init__(self, lv):
        self.lv = lv
        self.lines = []
        self.groups = 0  # groups of items written so far, for their shifts off the lattice

    def obj(self, value):
        self.lines.append("    " + js(value))

    def blank(self):
        self.lines.append("")

    def comment(self, text):
        self.lines.append("    // " + text)

    def on_track(self, d, side=0.0):
        x, z, h = self.lv.track.place(d, side)
        return vec(x, 0, z), vec(0, h, 0)

    def things(self, things):
        children = []
        for t in things:
            prefab, y = PREFAB[t["kind"]]
            nx, ny, nz = t["n"]
            x0, z0 = t["start"]
            dx, dy, dz = t["step"]
            entry = {"prefab": prefab}
            if t["kind"] == "sitting":
                entry["rotation"] = [0, 180, 0]
            place = vec
            if t["kind"] in ITEMS:
                x0, z0 = num(x0) + off_lattice(self.groups, 0), num(z0) + off_lattice(self.groups, 1)
                self.groups += 1
                place = lambda *vs: [fine(v) for v in vs]
            if nx * ny * nz == 1:
                entry["position"] = place(x0, y, z0)
            elif ny == 1 and nx == 1:
                entry["repeat"] = {"count": nz, "start": place(x0, y, z0), "step": vec(0, 0, dz)}
            else:
                entry["repeat"] = {"count": [nx, ny, nz], "start": place(x0, y, z0), "step": vec(dx, dy, dz)}
            children.append(entry)
        return children

    def extent(self, things):
        lo, hi = math.inf, -math.inf
        for t in things:
            z0, dz, nz = t["start"][1], t["step"][2], t["n"][2]
            lo, hi = min(lo, z0), max(hi, z0 + dz * (nz - 1))
        return lo, hi

    def feedback(self, boss):
        """The player's feedback sounds and effects: one object beside the sound component."""
        fx = {"GainAnchor": ref("player"), "ShakeTarget": ref("cams/lookPoint")}
        if boss:
            fx["BossBar"] = ref("bossHud/bossFill")
        self.obj({"prefab": "prefabs/feedback.json", "overrides": {"FeedbackFx": fx}})

    def write(self):
        lv = self.lv
        look = LOOKS[lv.look]
        L = lv.track.length
        duel, boss = lv.finale == "duel", lv.finale == "boss"
        finish_pos, _ = self.on_track(lv.finish)
        fz = finish_pos[2]
        fx = finish_pos[0]

        self.obj({"prefab": "prefabs/services.json"})
        round_fields = {"Win_Panel": ref("ui/win"), "Lose_Panel": ref("ui/lose"),
                        "startCam": ref("cams/runCam", "VirtualCamera")}
        if duel:
            round_fields.update({
                "finalBatteriesList": [ref(s) for s in SOCKETS[:lv.sockets]],
                "emptyobjectPosi": ref("duel/finalCar/batterySpot"),
                "FightCanvas": ref("duel/fightCanvas"), "TapToFight": ref("duel/fightCanvas/tapToFight"),
                "endCam": ref("duel/cams/endCam", "VirtualCamera"), "lastCam": ref("duel/cams/lastCam", "VirtualCamera")})
        if boss:
            # Battery toys send the gathered things up from the hole's shoot point.
            round_fields["emptyobjectPosi"] = ref("player/shootPoint")
        self.obj({"name": "HoleManager", "id": "round", "components": {"HoleManager": round_fields}})
        if boss:
            self.obj({"name": "BossFightResult", "components": {"BossFightResult": {"Boss": ref("boss"), "Player": ref("player")}}})
        canvas = {
            "Win_Panel/NextButton": {"components": {"Button": {"onClick": [{"target": "round", "component": "HoleManager", "method": "NextLevel"}]}}},
            "Lose_Panel/RetryButton": {"components": {"Button": {"onClick": [{"target": "round", "component": "HoleManager", "method": "Restart"}]}}}}
        if boss:
            canvas["Fillbar"] = {"active": False}
        self.obj({"prefab": "prefabs/level_canvas.json", "id": "ui", "overrides": canvas})
        self.obj({"prefab": "prefabs/hud.json", "id": "hud", "overrides": {
            "RoadProgress": {"Finish": ref("finish")}, "CoinCounter": {"Label": ref("ui/coinsText", "Text")}}})
        if boss:
            self.obj({"prefab": "prefabs/boss_hud.json", "id": "bossHud", "overrides": {
                "Fight/ShootButton": {"components": {"Button": {"onClick": [{"target": "player/collector", "component": "Collector", "method": "Shoot"}]}}},
                "Fight/AutoButton": {"components": {"Button": {"onClick": [{"target": "player/collector", "component": "Collector", "method": "Autoshootfun"}]}}}}})
        self.obj({"prefab": "prefabs/audio.json"})
        self.feedback(boss)
        self.blank()

        pts = [vec(x, 0, z) for x, z, _ in lv.track.points()]
        self.lines.append('    { "name": "Track", "id": "track", "components": { "Track": { "points": [')
        for i in range(0, len(pts), 10):
            self.lines.append("        " + ", ".join(js(p) for p in pts[i:i + 10]) + ("," if i + 10 < len(pts) else ""))
        self.lines.append("    ] } } },")
        player = {
            "TrackFollower": {"track": ref("track"), "followSpeed": lv.speed},
            "PlayerMovement": {"Clamp": lv.clamp},
            "PlayerScaler": {"ScoreText": ref("hud/score", "Text")},
            "ScoreLabel": {"active": False}}
        collector = {"Fillbar": ref("bossHud/fight") if boss else ref("ui/fillbar"), "ScoreText": ref("hud/scoreBox")}
        if duel:
            collector.update({
                "Car": ref("duel/finalCar/carBody", "SkinnedMeshRenderer"), "Bot": ref("duel/finalCar/playerBody", "SkinnedMeshRenderer"),
                "EnemyCar": ref("duel/enemyCar/carBody", "SkinnedMeshRenderer"), "EnemyBot": ref("duel/enemyCar/enemyBody", "SkinnedMeshRenderer"),
                "TransformToBot": ref("duel/finalCar/playerBot", "Animator"), "EnemyToBot": ref("duel/enemyCar/enemyBot", "Animator"),
                "FightPlayer": ref("duel/finalCar/playerBot"), "BatteryDoor": ref("duel/finalCar/batteryDoor"),
                "EnemyMove": vec(fx, 0, fz + 8 + 4.5), "DoorBattery": vec(2.6, 1, 0.6)})
        if boss:
            collector.update({
                "Car": ref("robotCar", "SkinnedMeshRenderer"), "Bot": ref("robotBot", "SkinnedMeshRenderer"),
                "EnemyCar": ref("robotEnemyCar", "SkinnedMeshRenderer"), "EnemyBot": ref("robotEnemyBot", "SkinnedMeshRenderer"),
                "TransformToBot": ref("robotCar", "Animator"), "EnemyToBot": ref("robotEnemyBot", "Animator"),
                "PlayerBot": ref("robotBotTween"), "PlayerCam": ref("cams/runCam"), "FinalCam": ref("cams/rigCam")})
            player["Growth/Body"] = {"components": {"Damage": {"FillBar": ref("bossHud/playerFill", "Image")}}}
        player["Growth/Collector"] = {"components": {"Collector": collector}}
        self.obj({"prefab": "prefabs/player.json", "id": "player", "overrides": player})
        self.obj({"prefab": "prefabs/camera_rig.json", "id": "cams", "overrides": {
            "Main Camera": {"components": {"Camera": {"backgroundColor": look["sky"]}}},
            "CamAnchor": {"components": {"TrackFollower": {"track": ref("track"), "followSpeed": lv.speed},
                                          "CamSplinefollow": {"mainsplinefollow": ref("player", "TrackFollower")}}},
            "CamRig": {"components": {"CameraFollow": {"Target": ref("player"), "CinematicPoint": ref("player")}}}}})
        self.blank()

        xs = [p[0] for p in pts]
        zs = [p[2] for p in pts]
        margin = 30
        cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
        sx, sz = max(xs) - min(xs) + 2 * margin, max(zs) - min(zs) + 2 * margin
        self.obj({"prefab": "prefabs/ground.json", "position": vec(cx, -0.1, cz), "scale": vec(sx, 0.2, sz),
                  "overrides": {"MeshRenderer": {"materials": [{"name": "Ground%d" % lv.index, "color": look["ground"]}]}}})
        self.obj({"prefab": "prefabs/fall_off.json", "position": vec(cx, -30, cz)})
        self.road(look)
        self.blank()

        for d, name, things in sorted(lv.stretches, key=lambda s: s[0]):
            lo, hi = self.extent(things)
            mid = (lo + hi) / 2
            drift = (hi - lo) ** 2 / 8 / lv.track.radius_at(d + mid)
            assert drift < 0.6, f"level {lv.index}: {name} at {d} is too long for its bend ({drift:.2f} off)"
            for t in things:
                t["start"] = (t["start"][0], t["start"][1] - mid)
            position, rotation = self.on_track(d + mid)
            self.obj({"name": name, "position": position, "rotation": rotation, "children": self.things(things)})
        for d, plus, minus in lv.gates:
            position, rotation = self.on_track(d)
            self.obj({"prefab": "prefabs/gate_pair.json", "position": position, "rotation": rotation, "scale": vec(lv.road / 11, 1, 1),
                      "overrides": {"Plus": {"components": {"Door": {"Points": plus[0], "Scale": plus[1]}}},
                                    "Minus": {"components": {"Door": {"Points": minus[0], "Scale": minus[1]}}}}})
        for d, x, slide in lv.saws:
            position, rotation = self.on_track(d, x)
            if not slide:
                self.obj({"prefab": "prefabs/saw.json", "position": position, "rotation": rotation})
                continue
            a, b = self.on_track(d, slide[1])[0], position
            self.obj({"name": "SlidingSaw", "id": "slide%d" % int(d), "position": position, "rotation": rotation,
                      "components": {"SceneTween": {"kind": "position", "end": a, "duration": 0.9, "ease": "InOutSine",
                                                     "loops": -1, "loopType": "Yoyo", "playOnStart": True}},
                      "children": [{"prefab": "prefabs/saw.json"}]})
        for d, x in lv.magnets:
            position, rotation = self.on_track(d, x)
            self.obj({"prefab": "prefabs/magnet_pickup.json", "position": position, "rotation": rotation})
        for d, kind in lv.toys:
            position, rotation = self.on_track(d)
            self.obj({"prefab": TOYS[kind], "position": position, "rotation": rotation})
        for d, n, x0, dx, speed in lv.fleeing:
            position, rotation = self.on_track(d)
            fid = "flee%d" % int(d)
            self.obj({"name": "FleeingCrowd", "position": position, "rotation": [0, 0, 0],
                      "components": {"ApproachCall": {"Distance": 14, "OnNear": [
                          {"target": "%s/%d" % (fid, i), "component": "EnemyAI", "method": "SetChaos"} for i in range(n)]}},
                      "children": [{"prefab": "prefabs/enemy.json", "id": fid, "repeat": {"count": n, "start": vec(x0, 0, 0), "step": vec(dx, 0, 0)},
                                    "overrides": {"EnemyAI": {"RunSpeed": speed}}}]})
        self.blank()
        self.finale(fx, fz)

    def road(self, look):
        lv = self.lv
        step = 4.0
        n = int(math.ceil(lv.track.length / step))
        first = True
        for i in range(n):
            d = (i + 0.5) * lv.track.length / n
            seg = lv.track.length / n
            radius = lv.track.radius_at(d)
            length = seg * (1 + (lv.road / 2) / radius) + 0.3
            position, rotation = self.on_track(d)
            position[1] = 0.004
            road_mat = {"name": "Road%d" % lv.index, "color": look["road"]} if first else "Road%d" % lv.index
            edge_mat = {"name": "Edge%d" % lv.index, "color": look["edge"]} if first else "Edge%d" % lv.index
            first = False
            self.obj({"name": "Road", "position": position, "rotation": rotation, "scale": vec(lv.road, 0.02, length),
                      "components": {"MeshRenderer": {"mesh": "box", "materials": [road_mat], "cutByHoles": True}},
                      "children": [{"name": "EdgeL", "position": [-0.49, 0.3, 0], "scale": vec(0.3 / lv.road, 1, 1),
                                    "components": {"MeshRenderer": {"mesh": "box", "materials": [edge_mat], "cutByHoles": True}}},
                                   {"name": "EdgeR", "position": [0.49, 0.3, 0], "scale": vec(0.3 / lv.road, 1, 1),
                                    "components": {"MeshRenderer": {"mesh": "box", "materials": [edge_mat], "cutByHoles": True}}}]})

    def finale(self, fx, fz):
        lv = self.lv
        disable = [ref("hud/progress"), ref("hud/title")]
        if lv.finale == "duel":
            self.comment("The finale: the finish line across the road, then the duel set piece 8 ahead of it (P), unturned.")
            self.obj({"prefab": "prefabs/finish_line.json", "id": "finish", "position": vec(fx, 0, fz),
                      "overrides": {"FinishLine": {"DisableObjectsOnWIn": disable}}})
            p = vec(fx, 0, fz + 8)
            self.obj({"prefab": "prefabs/duel_finale.json", "id": "duel", "position": p, "overrides": {
                "FinalCar/PlayerBot": {"components": {"TransformerFight": {
                    "AttackMove": vec(p[0], 0, p[2] + 1.5), "PlayerLastMove": p, "EnemyPiecesMove": vec(p[0], 0, p[2] + 9)}}},
                "EnemyCar/EnemyBot": {"components": {"EnemyFight": {"EnemyLastMove": vec(p[0], 0, p[2] + 3)}}}}})
        else:
            self.comment("The finale: the finish line, the arena where the runner stops, the boss 24 beyond it, 20 up.")
            self.obj({"prefab": "prefabs/finish_line.json", "id": "finish", "position": vec(fx, 0, fz),
                      "overrides": {"FinishLine": {"BossPlatform": ref("arena/platform"), "DisableObjectsOnWIn": disable}}})
            arena = vec(fx, 0, fz - 2)
            self.obj({"prefab": "prefabs/boss_finish.json", "id": "arena", "position": arena})
            self.obj({"prefab": "prefabs/boss.json", "id": "boss", "position": vec(fx, 20, arena[2] + 24),
                      "overrides": {"Damage": {"FillBar": ref("bossHud/bossFill", "Image")}}})
            self.obj({"prefab": "prefabs/boss_hit_fx.json"})
            self.comment("The robots the collector turns the cars into after its last shot: stand-ins far below the road.")
            self.obj({"name": "Robots", "position": vec(fx, -40, fz), "children": [
                {"name": "Car", "id": "robotCar", "components": {"SkinnedMeshRenderer": {}, "Animator": {"controller": "anim/standin_robot.controller.json"}}},
                {"name": "Bot", "id": "robotBot", "components": {"SkinnedMeshRenderer": {"enabled": False},
                 "SceneTween": {"id": "robotBotTween", "target": ref("robotBot"), "kind": "localPosition", "end": [0, 1, 0], "duration": 0.1, "playOnStart": False}}},
                {"name": "EnemyCar", "id": "robotEnemyCar", "components": {"SkinnedMeshRenderer": {}}},
                {"name": "EnemyBot", "id": "robotEnemyBot", "components": {"SkinnedMeshRenderer": {"enabled": False},
                 "Animator": {"controller": "anim/standin_robot.controller.json", "enabled": False}}}]})

    def text(self):
        lv = self.lv
        self.write()
        body = list(self.lines)
        # Commas between objects: every object line but the last gets one.
        obj_lines = [i for i, l in enumerate(body)
                     if (l.startswith("    {") and not l.endswith("[")) or l.startswith("    ] } } }")]
        for i in obj_lines[:-1]:
            if not body[i].endswith(","):
                body[i] += ","
        if body[obj_lines[-1]].endswith(","):
            body[obj_lines[-1]] = body[obj_lines[-1]][:-1]
        finale = "the robot duel, %d sockets" % lv.sockets if lv.finale == "duel" else "the boss"
        head = [
            "// Level %d, \"%s\": %s." % (lv.index, lv.name, lv.note),
            "// Track %d units, road %s wide (clamp %s), runner at %s units a second; finale: %s." % (
                round(lv.track.length), num(lv.road), num(lv.clamp), num(lv.speed), finale),
            "// Laid out by scripts/lay_levels.py: edit the design there and run it again.",
            "{",
            '  "name": "%s",' % lv.name,
            '  "settled": "settled/level%02d.json",' % lv.index,
            '  "objects": [',
        ]
        return "\n".join(head + body + ["  ]", "}"]) + "\n"


def game_binary():
    """The built game that settles the scenes."""
    args = sys.argv[1:]
    if "--sinkhole" in args:
        return args[args.index("--sinkhole") + 1]
    if os.environ.get("SINKHOLE"):
        return os.environ["SINKHOLE"]
    tree = os.path.join(ROOT, "..")
    for preset in ("release", "dev"):
        path = os.path.join(tree, "build", preset, "src", "app", "sinkhole")
        if os.path.exists(path):
            return path
    sys.exit("no built game to settle the levels with: build it (cmake --build --preset release) or give --sinkhole PATH")


def settle(root):
    """Runs `sinkhole settle` on the content root; its output goes to ours."""
    done = subprocess.run([game_binary(), "settle", "--levels", root], stdout=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit("sinkhole settle failed (exit %d)" % done.returncode)
    return done.stdout


def stale_poses():
    """The poses files that settling the scenes on disk again would change."""
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "levels")
        shutil.copytree(ROOT, copy)
        settle(copy)
        folder = os.path.join(ROOT, "settled")
        names = sorted(set(os.listdir(folder) if os.path.isdir(folder) else []) |
                       set(os.listdir(os.path.join(copy, "settled"))))
        def text(path):
            return open(path).read() if os.path.exists(path) else None
        return ["settled/" + n for n in names if text(os.path.join(folder, n)) != text(os.path.join(copy, "settled", n))]


def main():
    check = "--check" in sys.argv
    files = {}
    for lv in levels():
        lv.spread()
        lv.keep_lanes()
        lv.clear_bombs()
        files["scenes/level%02d.json" % lv.index] = Writer(lv).text()
    files["build.json"] = js({"scenes": ["scenes/boot.json"] + sorted(k for k in files if k.startswith("scenes/"))}) + "\n"
    stale = []
    for rel, text in files.items():
        path = os.path.join(ROOT, rel)
        old = open(path).read() if os.path.exists(path) else None
        if old != text:
            stale.append(rel)
            if not check:
                with open(path, "w") as f:
                    f.write(text)
    if check:
        stale += [] if stale else stale_poses()
        if stale:
            print("out of date: " + ", ".join(stale) + " (run scripts/lay_levels.py)")
            return 1
        return 0
    for rel in stale:
        print("wrote levels/" + rel)
    # Settled every time: the poses follow the scenes just written and everything they place.
    sys.stdout.write(settle(ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
