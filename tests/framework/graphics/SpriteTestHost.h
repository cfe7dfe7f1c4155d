// The application's task list and generator as the sprite tests give them to
// animated sprites (TSpriteHost): tests run the list themselves.
#ifndef VELM_TESTS_FRAMEWORK_GRAPHICS_SPRITETESTHOST_H
#define VELM_TESTS_FRAMEWORK_GRAPHICS_SPRITETESTHOST_H

#include "framework/core/TMersenneTwister.h"
#include "framework/core/TTaskList.h"
#include "framework/graphics/TSpriteHost.h"

class TTestSpriteHost : public TSpriteHost {
public:
    TTaskList* GetTaskList() override { return &tasks; }
    uint32_t Random() override { return generator.Next(); }
    TTaskList tasks;
    TMersenneTwister generator;
};

#endif  // VELM_TESTS_FRAMEWORK_GRAPHICS_SPRITETESTHOST_H
