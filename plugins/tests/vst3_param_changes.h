// Parameter changes as a VST3 host hands them to process(): one point at
// offset 0 per parameter. The same object type serves as the output list,
// whose points (the plugin's meters) go to one sink queue.
#pragma once

#include <travesty/audio_processor.h>

#include <cstddef>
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

// An output list that keeps the last value of each parameter the plugin
// reports, as a host that passes the values on to the controller after the
// block: one queue per parameter, in storage set aside beforehand (nothing is
// allocated while the plugin runs; parameters past the capacity are dropped).
// A queue's value is NaN until the plugin adds a point.
struct RecordingQueueTable {
    v3_funknown unknown{noInterface, oneRef, oneRef};
    v3_param_value_queue queue{
        [](void* self) -> v3_param_id { return static_cast<Queue*>(self)->id; },
        [](void* self) -> int32_t { return static_cast<Queue*>(self)->value == static_cast<Queue*>(self)->value; },
        [](void* self, int32_t idx, int32_t* offset, double* value) -> v3_result {
            if (idx != 0) return V3_INVALID_ARG;
            *offset = 0;
            *value = static_cast<Queue*>(self)->value;
            return V3_OK;
        },
        [](void* self, int32_t, double value, int32_t* idx) -> v3_result {
            if (idx) *idx = 0;
            static_cast<Queue*>(self)->value = value;
            return V3_OK;
        }};
};
inline const RecordingQueueTable kRecordingQueueTable;

struct RecordingChangesTable;
struct RecordedChanges {
    const RecordingChangesTable* vtable;
    std::vector<Queue> queues;  // the first `used` are in use
    std::size_t used = 0;
    explicit RecordedChanges(std::size_t capacity);
    void clear() { used = 0; }
};
struct RecordingChangesTable {
    v3_funknown unknown{noInterface, oneRef, oneRef};
    v3_param_changes changes{
        [](void* self) -> int32_t { return static_cast<int32_t>(static_cast<RecordedChanges*>(self)->used); },
        [](void* self, int32_t idx) -> v3_param_value_queue** {
            auto* c = static_cast<RecordedChanges*>(self);
            if (idx < 0 || static_cast<std::size_t>(idx) >= c->used) return nullptr;
            return reinterpret_cast<v3_param_value_queue**>(&c->queues[static_cast<std::size_t>(idx)]);
        },
        [](void* self, v3_param_id* id, int32_t* index) -> v3_param_value_queue** {
            auto* c = static_cast<RecordedChanges*>(self);
            std::size_t i = 0;
            while (i < c->used && c->queues[i].id != *id) ++i;
            if (i == c->used) {
                if (i == c->queues.size()) return nullptr;
                c->queues[c->used++] = {reinterpret_cast<const QueueTable*>(&kRecordingQueueTable), *id, __builtin_nan("")};
            }
            if (index) *index = static_cast<int32_t>(i);
            return reinterpret_cast<v3_param_value_queue**>(&c->queues[i]);
        }};
};
inline const RecordingChangesTable kRecordingChangesTable;
inline RecordedChanges::RecordedChanges(std::size_t capacity)
    : vtable(&kRecordingChangesTable), queues(capacity, Queue{nullptr, 0, 0.0}) {}
inline v3_param_changes** asParamChanges(RecordedChanges& changes) {
    return reinterpret_cast<v3_param_changes**>(&changes);
}

}  // namespace gatecomp::plugintest
