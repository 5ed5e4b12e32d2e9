#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace tonvale {

// While alive, passes everything written to a stream on to the stream's own buffer and keeps the system's reason
// for the first write that failed, which the stream itself does not keep.
class WatchedOutput : public std::streambuf {
public:
    explicit WatchedOutput(std::ostream& stream);
    ~WatchedOutput() override;
    WatchedOutput(const WatchedOutput&) = delete;
    WatchedOutput& operator=(const WatchedOutput&) = delete;

    // Why the first failed write failed, as the system words it; "write failed" when it gave no reason.
    [[nodiscard]] std::string Reason() const;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    void Note();

    std::ostream& stream_;
    std::streambuf* inner_;
    int error_ = 0;
    bool failed_ = false;
};

}  // namespace tonvale
