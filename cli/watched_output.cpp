/*
 * Sits between a stream and its own buffer, passing writes and flushes on and keeping errno of the
 * first that fails for Reason. No put area is set, so single characters arrive at overflow one by
 * one.
 */
#include "cli/watched_output.h"

#include <cerrno>
#include <system_error>

namespace tonvale {

WatchedOutput::WatchedOutput(std::ostream& stream) : stream_(stream), inner_(stream.rdbuf()) {
    const std::ios::iostate state = stream.rdstate();
    stream.rdbuf(this);  // which clears the state, a failure from before included
    stream.setstate(state);
}

WatchedOutput::~WatchedOutput() {
    const std::ios::iostate state = stream_.rdstate();
    stream_.rdbuf(inner_);
    stream_.setstate(state);
}

std::string WatchedOutput::Reason() const {
    return error_ != 0 ? std::generic_category().message(error_) : "write failed";
}

WatchedOutput::int_type WatchedOutput::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
    // Cleared first so that a stale errno is not taken for the reason; if it stays 0, Reason gives
    // its fixed text.
    errno = 0;
    const int_type put = inner_->sputc(traits_type::to_char_type(c));
    if (traits_type::eq_int_type(put, traits_type::eof())) Note();
    return put;
}

std::streamsize WatchedOutput::xsputn(const char* text, std::streamsize count) {
    errno = 0;
    const std::streamsize put = inner_->sputn(text, count);
    if (put < count) Note();
    return put;
}

int WatchedOutput::sync() {
    errno = 0;
    const int synced = inner_->pubsync();
    if (synced != 0) Note();
    return synced;
}

void WatchedOutput::Note() {
    // Tests failed_ rather than error_, so a first failure without errno keeps its 0.
    if (!failed_) error_ = errno;
    failed_ = true;
}

}  // namespace tonvale
