/*
 * Measures the levels of a build list and prints the result as a Markdown table. MeasureLevels
 * opens one session to count the scenes, then takes each index from 1 up through ReadLevelContents
 * for what the level holds and through PlayLevelAs for how each kind of player fares;
 * PrintLevelTable turns the finished rows into text. Sessions and plays work in scratch
 * directories named after the process, which are removed as soon as the work in them ends. The
 * contents are read in a session of their own, so no play has changed the world that is counted.
 */
#include "app/tools/level_table.h"

#include <cstdio>
#include <ostream>
#include <unistd.h>

#include "app/run/level_play.h"
#include "app/run/session.h"
#include "game_view/game_view.h"
#include "platform/core/world.h"
#include "platform/track/track.h"

namespace sinkhole::app {

namespace {

// Builds the path but creates nothing. The process id keeps two runs at once apart; within one
// process the same `what` gives the same path, so a directory has to be removed before its name is
// used again.
std::filesystem::path Scratch(const std::string& what) {
    return std::filesystem::temp_directory_path() /
           ("sinkhole-levels-" + std::to_string(::getpid()) + "-" + what);
}

// The length of a list field of the first component of `typeName` anywhere in the level.
int ListLength(const World& world, const char* typeName, const char* field) {
    // An explicit stack walks the hierarchy, last root first. Inactive objects are searched too.
    std::vector<const GameObject*> walk(world.roots().begin(), world.roots().end());
    while (!walk.empty()) {
        const GameObject* o = walk.back();
        walk.pop_back();
        if (Component* c = o->GetComponentByTypeName(typeName)) {
            const FieldInfo* f = c->type().FindField(field);
            // The first component found settles the answer, so a missing field or one that is not
            // a list gives 0 without looking further.
            return f && f->isList ? static_cast<int>(f->listSize(f->address(*c))) : 0;
        }
        for (const Transform* child : o->transform().children())
            walk.push_back(&child->gameObject());
    }
    return 0;
}

// Counts objects, not components: two components of the type on one object add 1. Inactive objects
// count as well.
int CountWith(const World& world, const char* typeName) {
    int n = 0;
    std::vector<const GameObject*> walk(world.roots().begin(), world.roots().end());
    while (!walk.empty()) {
        const GameObject* o = walk.back();
        walk.pop_back();
        if (o->GetComponentByTypeName(typeName)) ++n;
        for (const Transform* child : o->transform().children())
            walk.push_back(&child->gameObject());
    }
    return n;
}

std::string Outcome(const LevelOutcome& o, bool withBatteries) {
    char text[96];
    // An unknown battery count prints as "-", which keeps it apart from a count of 0: "win, 12, 3,
    // 41.5 s" against "win, 12, -, 41.5 s".
    if (withBatteries && o.batteries)
        std::snprintf(text, sizeof text, "%s, %g, %d, %.1f s", o.result.c_str(), o.score, *o.batteries,
                      o.seconds);
    else
        std::snprintf(text, sizeof text, "%s, %g, -, %.1f s", o.result.c_str(), o.score, o.seconds);
    return text;
}

} // namespace

Result<LevelRow> ReadLevelContents(const std::filesystem::path& levels, int index) {
    const std::filesystem::path dataDir = Scratch("read");
    // Result needs a value or an error from the start; both branches below replace this one.
    Result<LevelRow> row = Fail("not read");
    {
        // The session lives in this inner block so that it is closed before its data directory is
        // removed.
        const Result<std::unique_ptr<Session>> session =
            Session::Open(SessionConfig{dataDir, levels, 540, 960, 1, true});
        // A failure to open is passed on as a failure to begin, so one check handles both and the
        // message survives.
        const Result<Done> begun = session ? (*session)->Begin(index) : Fail(session.error());
        if (!begun) {
            row = Fail(begun.error());
        } else {
            World& world = (*session)->world();
            // Runs one frame before anything is read, so that what components set up in their
            // first frame is there to count.
            world.HeadlessFrame();
            LevelRow r;
            r.index = index;
            r.name = world.sceneSource() ? world.sceneSource()->SceneName(index) : "";
            // A level may have no runner, or a runner without a track; the length then stays 0 and
            // the sighting gets a null object for the runner.
            const auto runner = game_view::ReadRunner(world);
            if (runner && runner->track) r.trackLength = runner->track->length();
            std::vector<game_view::Thing> things;
            std::vector<const GameObject*> walk;
            game_view::SightThings(world, runner ? runner->self : nullptr, things, walk);
            using Kind = game_view::Thing::Kind;
            for (const game_view::Thing& t : things) {
                if (t.kind == Kind::Item) ++r.items;
                if (t.kind == Kind::Enemy) ++r.enemies;
                // Bombs and saws share one count. Magnet pickups fall in none of the three.
                if (t.kind == Kind::Bomb || t.kind == Kind::Saw) ++r.hazards;
            }
            r.toys = CountWith(world, "Doll");
            r.sockets = ListLength(world, "HoleManager", "finalBatteriesList");
            // A boss takes precedence over sockets: a level with a BossAi and three sockets is
            // "boss", with the sockets alone "duel", and with neither "none".
            r.finale = CountWith(world, "BossAi") > 0 ? "boss" : r.sockets > 0 ? "duel" : "none";
            row = r;
        }
    }
    std::filesystem::remove_all(dataDir);
    return row;
}

// A play that fails, or that ends without a level entry, returns the defaults of LevelOutcome:
// "none", score 0, no batteries, 0 seconds. The error itself is not passed on.
LevelOutcome PlayLevelAs(const std::filesystem::path& levels, int index, const std::string& player,
                         double seconds, uint64_t seed) {
    const std::filesystem::path dataDir = Scratch(player);
    LevelOutcome out;
    // The same seed goes to the player here and to the play below, so both vary together from one
    // seed to the next.
    LevelPlay play{levels, dataDir, index, seconds, NamedPlayer(player, seconds, seed)};
    play.seed = seed;
    const Result<LevelPlayed> played = PlayLevel(play);
    if (played && played->level) {
        const LevelEntry& e = *played->level;
        out.result = e.result;
        out.score = e.score.value_or(0);
        out.batteries = e.batteries;
        out.seconds = e.gameSeconds;
    }
    std::filesystem::remove_all(dataDir);
    return out;
}

std::vector<LevelRow> MeasureLevels(const std::filesystem::path& levels, double seconds, int roughSeeds,
                                    std::ostream& err) {
    std::vector<LevelRow> rows;
    int count = 0;
    {
        const std::filesystem::path dataDir = Scratch("count");
        {
            const Result<std::unique_ptr<Session>> probe =
                Session::Open(SessionConfig{dataDir, levels, 540, 960, 1, true});
            if (!probe) err << "sinkhole bench: " << probe.error() << '\n';
            // When the probe fails the count is 0, the loop below does not run and the caller gets
            // no rows, the reason already being on `err`.
            count = probe ? (*probe)->content()->sceneCount() : 0;
        }
        std::filesystem::remove_all(dataDir);
    }
    // A level that does not load ends the table without one: a table of part of the content is wrong.
    for (int index = 1; index < count; ++index) {
        Result<LevelRow> row = ReadLevelContents(levels, index);
        if (!row) {
            err << "sinkhole bench: " << row.error() << '\n';
            return {};
        }
        // These three players use the default seed of 1, one play each.
        row->collect = PlayLevelAs(levels, index, "collect", seconds);
        row->avoid = PlayLevelAs(levels, index, "avoid", seconds);
        row->straight = PlayLevelAs(levels, index, "straight", seconds);
        // Every rough play gets a seed of its own, from 1 up; with `roughSeeds` at 0 there are no
        // plays and the table shows "-".
        for (int seed = 1; seed <= roughSeeds; ++seed)
            if (PlayLevelAs(levels, index, "rough", seconds, static_cast<uint64_t>(seed)).result == "win")
                ++row->roughWins;
        row->roughPlays = roughSeeds;
        rows.push_back(*row);
    }
    return rows;
}

void PrintLevelTable(const std::vector<LevelRow>& rows, std::ostream& out) {
    out << "| index | name | track | finale | items | figures | hazards | toys | sockets "
           "| collect: result, score, batteries, seconds | avoid | no steering | rough: wins of seeds |\n";
    // The heading, this line and the row format below must keep the same 13 columns, in the same
    // order.
    out << "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    char line[512];
    for (const LevelRow& r : rows) {
        char rough[48];
        // Adding half the divisor rounds the whole-number percentage to the nearest: 7 wins of 9
        // give (700 + 4) / 9 = 78, where plain division would give 77. The test for plays above 0
        // also keeps the division from dividing by zero.
        if (r.roughPlays > 0)
            std::snprintf(rough, sizeof rough, "%d of %d (%d %%)", r.roughWins, r.roughPlays,
                          (100 * r.roughWins + r.roughPlays / 2) / r.roughPlays);
        else
            std::snprintf(rough, sizeof rough, "-");
        std::snprintf(line, sizeof line,
                      "| %d | %s | %.0f | %s | %d | %d | %d | %d | %d | %s | %s | %s | %s |\n", r.index,
                      r.name.c_str(), r.trackLength, r.finale.c_str(), r.items, r.enemies, r.hazards, r.toys,
                      r.sockets, Outcome(r.collect, true).c_str(), Outcome(r.avoid, true).c_str(),
                      Outcome(r.straight, true).c_str(), rough);
        out << line;
    }
}

} // namespace sinkhole::app
