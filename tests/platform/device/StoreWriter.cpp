// A separate program that changes a settings store, so tests can check what one game process
// sees of another's writes while it holds the same file open.
// Usage: store_writer FILE (set-int KEY N | set-string KEY TEXT | delete KEY | delete-all |
//                           expect-int KEY N | expect-string KEY TEXT | expect-read-only |
//                           keep-int KEY N | expect-said-once TEXT | count-up N)...
// Exits 1 at the first step that fails; keep-int sets without asking whether the file took it,
// and expect-said-once checks that the log held TEXT exactly once so far. count-up sets "k<i>" to i
// and "counter" to i for i from 0 to N-1, and prints "ack <i>" once both are committed, for a
// killer to check against. Each other step is committed before the next one starts.

#include "platform/core/Log.h"
#include "platform/device/KeyValueStore.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    gs::log::Capture capture;
    gs::KeyValueStore store(argv[1]);
    for (int i = 2; i < argc; ++i) {
        std::string op = argv[i];
        bool ok = false;
        if (op == "set-int" && i + 2 < argc) {
            ok = store.setInt(argv[i + 1], std::stoi(argv[i + 2]));
            i += 2;
        } else if (op == "set-string" && i + 2 < argc) {
            ok = store.setString(argv[i + 1], argv[i + 2]);
            i += 2;
        } else if (op == "delete" && i + 1 < argc) {
            ok = store.deleteKey(argv[++i]);
        } else if (op == "delete-all") {
            ok = store.deleteAll();
        } else if (op == "expect-int" && i + 2 < argc) {
            ok = store.has(argv[i + 1]) && store.getInt(argv[i + 1]) == std::stoi(argv[i + 2]);
            i += 2;
        } else if (op == "expect-string" && i + 2 < argc) {
            ok = store.has(argv[i + 1]) && store.getString(argv[i + 1]) == argv[i + 2];
            i += 2;
        } else if (op == "keep-int" && i + 2 < argc) {
            // A set whose value must hold for the run, whether or not the file takes it.
            store.setInt(argv[i + 1], std::stoi(argv[i + 2]));
            ok = true;
            i += 2;
        } else if (op == "expect-said-once" && i + 1 < argc) {
            ok = capture.count(argv[++i]) == 1;
        } else if (op == "expect-read-only") {
            ok = store.readOnly() && store.persistent();
        } else if (op == "count-up" && i + 1 < argc) {
            const int n = std::stoi(argv[++i]);
            ok = true;
            for (int k = 0; k < n && ok; ++k) {
                // Appended, not "k" + to_string(k): g++ 12 at -O3 warns falsely (-Wrestrict)
                // on a literal added to a temporary string.
                std::string key = "k";
                key += std::to_string(k);
                // Acknowledged once both are in the file, not only in the run's copy.
                ok = store.setInt(key, k) && store.setInt("counter", k) && store.flush();
                if (ok) {
                    std::printf("ack %d\n", k);
                    std::fflush(stdout);
                }
            }
        }
        const bool changes = op.starts_with("set-") || op.starts_with("delete");
        if (!ok || (changes && !store.flush()))
            return 1;
    }
    return 0;
}
