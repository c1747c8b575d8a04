/* A qemu-user TCG plugin that counts the guest instructions a program
 * executes: each translation block, when it is translated, gets an inline
 * addition of its instruction count to one counter, run every time the block
 * executes. At exit the plugin prints
 *
 *   insns N
 *
 * to qemu's plugin output (stderr). bench/arm_cost.sh runs a program over N
 * and 2N blocks and takes the difference, which leaves out start-up and exit.
 *
 *   qemu-aarch64 -plugin ./libgatecomp_qemu_insn_count.so -L SYSROOT PROGRAM ...
 *
 * The few types and functions of qemu's plugin interface used here are
 * declared below from its documentation (API version 1, which qemu 7.2 offers);
 * qemu resolves them in its own executable when it loads the plugin. The
 * counter is a plain word: the measured programs run one thread. */
#include <inttypes.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#define EXPORT __attribute__((visibility("default")))

typedef uint64_t qemu_plugin_id_t;

/* What qemu tells the plugin about itself. Only the versions are read. */
typedef struct {
    const char* target_name;
    struct {
        int min;
        int cur;
    } version;
    /* more fields follow that this plugin does not read */
} qemu_info_t;

struct qemu_plugin_tb; /* opaque: a translation block being translated */

enum qemu_plugin_op { QEMU_PLUGIN_INLINE_ADD_U64 };

typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t id, struct qemu_plugin_tb* tb);
typedef void (*qemu_plugin_udata_cb_t)(qemu_plugin_id_t id, void* userdata);

extern void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
extern void qemu_plugin_register_vcpu_tb_exec_inline(struct qemu_plugin_tb* tb, enum qemu_plugin_op op, void* ptr,
                                                     uint64_t imm);
extern size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb* tb);
extern void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb, void* userdata);
extern void qemu_plugin_outs(const char* string);

EXPORT int qemu_plugin_version = 1;

static uint64_t executed;

static void translated(qemu_plugin_id_t id, struct qemu_plugin_tb* tb) {
    (void)id;
    qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &executed,
                                             (uint64_t)qemu_plugin_tb_n_insns(tb));
}

static void finished(qemu_plugin_id_t id, void* userdata) {
    (void)id;
    (void)userdata;
    char line[64];
    snprintf(line, sizeof line, "insns %" PRIu64 "\n", executed);
    qemu_plugin_outs(line);
}

EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t* info, int argc, char** argv);

EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t* info, int argc, char** argv) {
    (void)argv;
    if (argc != 0) {
        qemu_plugin_outs("qemu_insn_count: takes no arguments\n");
        return -1;
    }
    if (info->version.min > qemu_plugin_version || info->version.cur < qemu_plugin_version) {
        qemu_plugin_outs("qemu_insn_count: this qemu does not offer plugin API version 1\n");
        return -1;
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, translated);
    qemu_plugin_register_atexit_cb(id, finished, NULL);
    return 0;
}
