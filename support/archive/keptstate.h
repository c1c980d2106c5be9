// The large working state of a stream coder, kept by each thread for its next stream rather
// than allocated, faulted in and freed for every file.
#pragma once

#include <memory>
#include <new>

namespace vorlap {

// Lends the calling thread's kept State, made ready by `ready` (called on it), or a new one, and
// gives it back to the thread at its end. Empty when there is no memory for a new one.
template <class State>
class KeptStateLease {
public:
    template <class Ready>
    explicit KeptStateLease(Ready ready) {
        if (kept_) {
            state_ = std::move(kept_);
            ready(*state_);
        } else {
            state_.reset(new (std::nothrow) State);
        }
    }
    ~KeptStateLease() {
        if (state_) kept_ = std::move(state_);
    }
    KeptStateLease(const KeptStateLease&) = delete;
    KeptStateLease& operator=(const KeptStateLease&) = delete;
    State* operator->() const { return state_.get(); }
    State& operator*() const { return *state_; }
    explicit operator bool() const { return state_ != nullptr; }

private:
    static inline thread_local std::unique_ptr<State> kept_;
    std::unique_ptr<State> state_;
};

} // namespace vorlap
