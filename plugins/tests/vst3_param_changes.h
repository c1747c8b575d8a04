// Parameter changes as a VST3 host hands them to process(): one point at
// offset 0 per parameter. The same object type serves as the output list,
// whose points (the plugin's meters) go to one sink queue.
#pragma once

#include <travesty/audio_processor.h>

#include <vector>

namespace gatecomp::plugintest {

struct QueueTable;
struct ChangesTable;
struct Queue {
    const QueueTable* vtable;
    v3_param_id id;
    double value;
};
struct Changes {
    const ChangesTable* vtable;
    std::vector<Queue> queues;
    std::vector<Queue*> pointers;
};

inline v3_result V3_API noInterface(void*, const v3_tuid, void** obj) {
    *obj = nullptr;
    return V3_NO_INTERFACE;
}
inline uint32_t V3_API oneRef(void*) { return 1; }

struct QueueTable {
    v3_funknown unknown{noInterface, oneRef, oneRef};
    v3_param_value_queue queue{
        [](void* self) -> v3_param_id { return static_cast<Queue*>(self)->id; },
        [](void*) -> int32_t { return 1; },
        [](void* self, int32_t idx, int32_t* offset, double* value) -> v3_result {
            if (idx != 0) return V3_INVALID_ARG;
            *offset = 0;
            *value = static_cast<Queue*>(self)->value;
            return V3_OK;
        },
        [](void*, int32_t, double, int32_t* idx) -> v3_result {
            if (idx) *idx = 0;
            return V3_OK;  // the meters the plugin reports are dropped
        }};
};
struct ChangesTable {
    v3_funknown unknown{noInterface, oneRef, oneRef};
    v3_param_changes changes{
        [](void* self) -> int32_t { return static_cast<int32_t>(static_cast<Changes*>(self)->queues.size()); },
        [](void* self, int32_t idx) -> v3_param_value_queue** {
            auto* c = static_cast<Changes*>(self);
            if (idx < 0 || idx >= static_cast<int32_t>(c->queues.size())) return nullptr;
            return reinterpret_cast<v3_param_value_queue**>(c->pointers[static_cast<std::size_t>(idx)]);
        },
        [](void* self, v3_param_id*, int32_t* index) -> v3_param_value_queue** {
            // Only the output list is written to; it hands out one sink.
            auto* c = static_cast<Changes*>(self);
            if (index) *index = 0;
            return c->pointers.empty() ? nullptr : reinterpret_cast<v3_param_value_queue**>(c->pointers[0]);
        }};
};
inline const QueueTable kQueueTable;
inline const ChangesTable kChangesTable;


// The object a process() call takes for the changes.
inline v3_param_changes** asParamChanges(Changes& changes) { return reinterpret_cast<v3_param_changes**>(&changes); }

}  // namespace gatecomp::plugintest
