#pragma once

namespace ravelton::platform {

// ALSA's library writes its own diagnostics to standard error as it looks for a sound card
// ("ALSA lib pcm.c:...: Unknown PCM default" and a few more on a machine without one). A missing
// output is silence for the speaker, never an error, so while this lives those lines are
// dropped: only ALSA's, through its own error handler, never anything else on standard error.
// Where the library is not installed, or SDL does not use it, this does nothing.
class QuietAlsaMessages {
public:
    QuietAlsaMessages();
    ~QuietAlsaMessages();  // ALSA's own handler again
    QuietAlsaMessages(const QuietAlsaMessages&) = delete;
    QuietAlsaMessages& operator=(const QuietAlsaMessages&) = delete;

private:
    void* library_ = nullptr;  // the same library SDL loads
};

}  // namespace ravelton::platform
