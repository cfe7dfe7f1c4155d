// TTask: something that runs repeatedly or later, owned by the TTaskList it
// sits in.
#ifndef VELM_FRAMEWORK_CORE_TTASK_H
#define VELM_FRAMEWORK_CORE_TTASK_H

#include <cstdint>

class TTask {
public:
    virtual ~TTask();
    // Whether the task wants to run in this pass. mode 0 is the ordinary pass
    // (idle and main loop), mode 1 the pass before a frame is drawn.
    virtual bool Ready(int32_t mode);
    // One run. false: the task has finished and its list deletes it.
    virtual bool Run() = 0;
};

#endif  // VELM_FRAMEWORK_CORE_TTASK_H
