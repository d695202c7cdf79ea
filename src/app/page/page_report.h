#pragma once
/// The web page's side of a run's end: the report, written to its file as on the desktop, is also shown
/// in the page (`<pre id="report">`) and logged as one console line, where outside checks read it.
#include <filesystem>

namespace sinkhole::app {

/// Hands the report file's text to the page; a file that is not there is said on standard error.
void PublishReport(const std::filesystem::path& reportFile);

} // namespace sinkhole::app
