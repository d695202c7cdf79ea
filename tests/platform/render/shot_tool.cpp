// A picture of a content root without the main executable: shot_tool LEVELS OUT.png [W H SECONDS SCENE
// AUTOPILOT]; with OUT "--play" it plays in a window instead.
#include <iostream>

#include "app/tools/shot_command.h"
#include "app/window/window_play.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: shot_tool LEVELS OUT.png [WIDTH HEIGHT SECONDS SCENE AUTOPILOT]\n";
        return 2;
    }
    sinkhole::app::RunOptions o;
    o.contentRoot = argv[1];
    o.dataDir = std::filesystem::temp_directory_path() / "sinkhole-shot-tool";
    if (argc > 4) {
        o.width = std::stoi(argv[3]);
        o.height = std::stoi(argv[4]);
    }
    o.seconds = argc > 5 ? std::stod(argv[5]) : 0.5;
    if (argc > 6) o.scene = std::stoi(argv[6]);
    if (argc > 7) o.autopilot = argv[7];
    if (std::string(argv[2]) == "--play") return sinkhole::app::PlayInWindow(o, std::cout, std::cerr);
    return sinkhole::app::TakeShot(o, argv[2], std::cerr);
}
