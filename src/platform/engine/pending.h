#pragma once

namespace engine {

// Something that finishes later (a download, an ad load). Routines can wait
// for one; the frame thread polls isDone() once per frame.
class PendingOperation {
public:
    virtual ~PendingOperation() = default;
    virtual bool isDone() const = 0;
};

} // namespace engine
