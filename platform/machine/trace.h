#pragma once
#include <ostream>
#include <string>
#include <string_view>

namespace ravelton::platform {

// The run's event log: one line per beep, chirp, other speaker tone, mode change, alert,
// print and exit.
class Trace {
public:
    explicit Trace(std::ostream* out = nullptr) : out_(out) {}
    void Line(std::string_view text) {
        if (out_) {
            *out_ << text << '\n';
            out_->flush();
        }
    }
    // A text in the trace's quoted form: quotes and backslashes escaped, other bytes outside
    // 20h..7Eh as \xNN.
    static std::string Quote(std::string_view text);

private:
    std::ostream* out_;
};

}  // namespace ravelton::platform
