// The page's script (web/shell.html) owns the element and the console line; this passes the text on.
#include "app/page/page_report.h"

#include <emscripten/emscripten.h>

#include <fstream>
#include <iostream>
#include <sstream>

namespace sinkhole::app {

namespace {
EM_JS(void, sinkhole_publish_report, (const char* text), { Module["publishReport"](UTF8ToString(text)); });
} // namespace

void PublishReport(const std::filesystem::path& reportFile) {
    std::ifstream in(reportFile);
    std::stringstream text;
    text << in.rdbuf();
    if (!in || text.str().empty()) {
        std::cerr << "sinkhole: the run's report " << reportFile.string() << " was not written\n";
        return;
    }
    sinkhole_publish_report(text.str().c_str());
}

} // namespace sinkhole::app
