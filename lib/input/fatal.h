// Places where the library cannot go on (memory exhausted where a failure
// has no way back to the caller of a converter) end the process, as the
// converters always have. A caller that can take the failure itself, the
// API, opens a CNfatal_returns scope on its thread: those places that have
// a failure result then give it instead of ending the process.
#pragma once

// True unless a CNfatal_returns scope is open on this thread.
bool CNfatal_ends_process();

class CNfatal_returns {
public:
    CNfatal_returns();
    ~CNfatal_returns();
    CNfatal_returns(const CNfatal_returns &) = delete;
    CNfatal_returns &operator=(const CNfatal_returns &) = delete;

private:
    bool previous_;
};
