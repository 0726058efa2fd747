// The command table, in the order that the help lists the commands.
#include "commands/KvHostCommands.h"

namespace {

const KvHostCommand kCommands[] = {
    {"modules", installModulesCommand}, {"scene", installSceneCommand}, {"render", installRenderCommand},
    {"pick", installPickCommand},       {"cube", installCubeCommand},   {"bench", installBenchCommand},
};

}  // namespace

std::span<const KvHostCommand> kvhostCommands() { return kCommands; }
