// check and repair: the faults of packs, and a mended copy.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <optional>

#include "packtool/commands/commands.h"
#include "packtool/pack_check.h"

namespace vk::packtool {
namespace {

// Each pack is read a part at a time and its findings told as they are found; a clean
// pack's cards are counted from its length, as the drill counts them.
int runCheck(const std::vector<std::string>& packs) {
    int status = kDone;
    std::vector<Finding> findings;
    for (const std::string& pack : packs) {
        bool fault = false;
        PackInput input(pack);
        const auto read = input.read([&](std::string_view part, int firstCard, PackKind kind) {
            findings.clear();
            checkRecords(part, firstCard, findings, kind);
            for (const Finding& f : findings) {
                std::printf("%s: %s\n", pack.c_str(), describe(f).c_str());
                fault = fault || f.fault;
            }
        });
        if (read && pack != kStandardStream)
            for (const std::string& leftover : leftoverTemporaryFiles(pack))
                std::printf(
                    "%s: warning: %s is left from an interrupted write (the next write "
                    "to the pack removes it once it is a minute old)\n",
                    pack.c_str(), leftover.c_str());
        if (!read || fault) {
            status = kRefused;
            continue;
        }
        const auto cards =
            recordCount(input.kind().value_or(PackKind::Classic), static_cast<std::int64_t>(*read));
        std::printf("%s: %lld %s, no faults\n", pack.c_str(), static_cast<long long>(cards),
                    cards == 1 ? "card" : "cards");
    }
    std::fflush(stdout);
    return status;
}

struct RepairRequest {
    std::string output;
    bool force = false;
    std::string pack;
};

int runRepair(const RepairRequest& r) {
    Output out(r.output, r.force);
    if (!out.claim()) return kRefused;
    const auto bytes = readInput(r.pack);
    if (!bytes) return kRefused;
    const PackKind kind = kindByName(r.pack).value_or(kindByBytes(*bytes));
    if (kindByName(r.output).value_or(kind) != kind)
        throw UsageError{"repair writes a pack of the kind of " + r.pack +
                         "; convert turns one kind into the other"};
    const RepairResult repaired = repairPack(*bytes, kind);
    if (!out.write(repaired.bytes)) return kRefused;
    // The report goes to standard output unless the mended pack itself does.
    std::FILE* stream = out.toStandardOutput() ? stderr : stdout;
    for (const std::string& change : repaired.changes)
        std::fprintf(stream, "%s: %s\n", r.pack.c_str(), change.c_str());
    for (const std::string& left : repaired.unmended)
        std::fprintf(stream, "%s: %s\n", r.pack.c_str(), left.c_str());
    if (repaired.changes.empty() && repaired.unmended.empty())
        std::fprintf(stream, "%s: nothing to mend; copied as it is\n", r.pack.c_str());
    // A fault left in the copy is no success, though the copy is written.
    return repaired.unmended.empty() ? kDone : kRefused;
}

}  // namespace

void setUpCheck(CLI::App& app, Context& context) {
    auto packs = std::make_shared<std::vector<std::string>>();
    auto* command = app.add_subcommand("check", "report every fault of the packs");
    command->add_option("packs", *packs, "the packs")->required();
    command->callback([packs, &context] { context.status = runCheck(*packs); });
}

void setUpRepair(CLI::App& app, Context& context) {
    auto r = std::make_shared<RepairRequest>();
    auto* command = app.add_subcommand("repair", "write a mended copy of a pack");
    command->add_option("-o,--output", r->output, "the mended pack")->required();
    command->add_flag("--force", r->force, "replace OUT if it exists");
    command->add_option("pack", r->pack, "the damaged pack")->required();
    command->callback([r, &context] { context.status = runRepair(*r); });
}

}  // namespace vk::packtool
