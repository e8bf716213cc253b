/*
 * Runs a JavaScript function body in a web view asynchronously; when the result arrives, prints
 * the median of the returned numbers and exits the process. The label and divisor go to the
 * callback in a heap `Job`. The callback parses the JSON array, sets aside the numbers after a -1
 * marker, sorts the rest and prints the median with its per-operation time in microseconds. A
 * script that fails prints its error and exits with status 1.
 */
#pragma once

// Runs a page function that returns a list of numbers (one per run, then
// optionally -1 and extra figures) in a web view and prints their median, for
// the whole-process benchmarks.
#include "platform/glib_ptr.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace quilmare::bench {

using quilmare::GCharPtr;
using quilmare::GErrorOut;
using quilmare::GObjectPtr;

inline void run_timed_page_function(WebKitWebView* web_view, const std::string& body,
                                    const char* what, double per) {
    struct Job {
        std::string what;
        double per;
    };
    webkit_web_view_call_async_javascript_function(
        web_view, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr,
        nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* job = static_cast<Job*>(data);
            GErrorOut error;
            auto value =
                GObjectPtr<JSCValue>::adopt(webkit_web_view_call_async_javascript_function_finish(
                    WEBKIT_WEB_VIEW(source), result, error.out()));
            if (!value) {
                std::fprintf(stderr, "%s: %s\n", job->what.c_str(), error.message());
                std::exit(1);
            }
            GCharPtr json(jsc_value_to_json(value.get(), 0));
            std::vector<double> runs;
            // For a result such as [3.5,4.25,-1,812], each `strtod` starts one past the current
            // '[' or ','. At the closing ']' nothing more parses and the loop stops.
            for (char* p = json.get(); *p;) {
                char* end = nullptr;
                double v = std::strtod(p + 1, &end);
                if (end == p + 1)
                    break;
                runs.push_back(v);
                p = end;
            }
            // Numbers after a -1 are extra figures, printed as they are.
            std::vector<double> extra;
            if (auto mark = std::find(runs.begin(), runs.end(), -1.0); mark != runs.end()) {
                extra.assign(mark + 1, runs.end());
                runs.erase(mark, runs.end());
            }
            std::sort(runs.begin(), runs.end());
            // The upper median for an even count: both 7 and 6 runs take index 3.
            double median = runs.empty() ? 0 : runs[runs.size() / 2];
            // A 30 ms median with `per` 2000 prints 30 * 1000 / 2000 = 15.00 us each.
            std::printf("%s: median %.3f ms per run of %d runs; %.2f us each\n", job->what.c_str(),
                        median, static_cast<int>(runs.size()), median * 1000.0 / job->per);
            for (double value : extra)
                std::printf("  extra: %.0f\n", value);
            std::fflush(stdout);
            // Exiting here ends the program after its single measurement.
            std::exit(0);
        },
        new Job{what, per});
}

} // namespace quilmare::bench
