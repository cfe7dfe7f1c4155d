#include "framework/audio/TSoundCallBack.h"

#include <vector>

#include "framework/audio/TSoundInstance.h"

TSoundCallBack::TSoundCallBack() : mInstances(new TInstanceSet) {}

TSoundCallBack::~TSoundCallBack() {
    // Detaching changes the set: walk a copy of the live instances.
    std::vector<std::shared_ptr<TSoundInstance>> live;
    for (const std::weak_ptr<TSoundInstance>& entry : *mInstances) {
        if (std::shared_ptr<TSoundInstance> instance = entry.lock()) live.push_back(instance);
    }
    for (const std::shared_ptr<TSoundInstance>& instance : live) {
        // Only instances still pointing here; another callback may have
        // taken an instance over since.
        if (instance->GetCallback() == this) instance->QueueNext(nullptr, std::shared_ptr<TSound>());
        if (instance->GetCallback() == this) instance->SetCallback(nullptr);
    }
    delete mInstances;
}

void TSoundCallBack::AddInstance(const std::shared_ptr<TSoundInstance>& instance) {
    // Instances stay in the set until they go; a long-lived callback (the
    // music's, one instance per track) drops the gone ones here.
    for (TInstanceSet::iterator it = mInstances->begin(); it != mInstances->end();) {
        if (it->expired()) {
            it = mInstances->erase(it);
        } else {
            ++it;
        }
    }
    mInstances->insert(instance);
}

void TSoundCallBack::RemoveInstance(const std::shared_ptr<TSoundInstance>& instance) {
    mInstances->erase(instance);
}
