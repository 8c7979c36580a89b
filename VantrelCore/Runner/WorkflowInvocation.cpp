// Runner/WorkflowInvocation.cpp: the invoke_workflow step.
#include "VantrelCore/Runner/ActivitySupport.h"
#include "VantrelCore/Runner/RunnerSteps.h"
#include "VantrelCore/Runner/SecureNamesInternal.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Files.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/Text.h"

#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>

namespace vantrel {

namespace {

constexpr std::size_t kMaxInvocationDepth = 16;
constexpr std::size_t kMaxWorkflowBytes = 5 * 1024 * 1024;
// Stack a called workflow may need: its steps can nest several hundred deep within one file.
constexpr std::size_t kStackRoomForCall = 1024 * 1024;

// Bytes of this thread's stack still free below the caller's frame; nothing when the system cannot
// say. Sixteen called workflows, each nesting its steps as deep as a file allows, need more stack
// than a worker thread may have; the call is refused rather than overrunning it.
std::optional<std::size_t> stackRoomLeft() {
    thread_local const std::optional<std::uintptr_t> lowest = []() -> std::optional<std::uintptr_t> {
        pthread_attr_t attributes;
        if (::pthread_getattr_np(::pthread_self(), &attributes) != 0) return std::nullopt;
        void* address = nullptr;
        std::size_t size = 0;
        const int got = ::pthread_attr_getstack(&attributes, &address, &size);
        ::pthread_attr_destroy(&attributes);
        if (got != 0 || address == nullptr) return std::nullopt;
        return reinterpret_cast<std::uintptr_t>(address);
    }();
    // The frame address, not a local's: a local may live on a sanitizer's separate stack.
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (!lowest || here < *lowest) return std::nullopt;
    return here - *lowest;
}

// Puts the runner's folder back on every way out of the called workflow, a stop included.
std::string unreadable(const std::string& path, std::string_view reason) {
    return "The workflow file '" + path + "' could not be read: " + std::string(reason) + ".";
}

// Reads at most the size limit plus one byte, whatever size the file claims, so a file that grows
// while it is read, or a pipe standing in its place, can neither hang the run nor exhaust memory.
std::string readWorkflowFile(const std::string& path) {
    // The system would read the path only up to the NUL, which names another file. The NUL is shown
    // as U+FFFD, since a message is a C string for some of its readers.
    if (const std::size_t nul = path.find('\0'); nul != std::string::npos) {
        std::string shown = path;
        for (std::size_t at = nul; at != std::string::npos; at = shown.find('\0', at))
            shown.replace(at, 1, "\uFFFD");
        throw StepFailure(unreadable(shown, std::strerror(EINVAL)));
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) throw StepFailure(unreadable(path, std::strerror(errno)));
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > kMaxWorkflowBytes) {
        throw StepFailure("Invoked workflow exceeds 5 MiB.");
    }
    if (S_ISDIR(info.st_mode)) throw StepFailure(unreadable(path, std::strerror(EISDIR)));
    if (!S_ISREG(info.st_mode)) throw StepFailure(unreadable(path, "it is not a regular file"));
    std::optional<std::string> bytes = readRegularFile(path, kMaxWorkflowBytes);
    if (!bytes) {
        const int error = errno;
        throw StepFailure(unreadable(path, error != 0 ? std::strerror(error) : "the read failed"));
    }
    if (bytes->size() > kMaxWorkflowBytes) throw StepFailure("Invoked workflow exceeds 5 MiB.");
    return std::move(*bytes);
}

struct OutputMapping {
    std::string source;
    std::string destination;
};

std::vector<OutputMapping> parseOutputMappings(std::string_view text) {
    const JSONObject object = JSONValue::parseObject(text, "Output mappings");
    std::vector<OutputMapping> mappings;
    for (const auto& [source, value] : object) {
        const std::string* destination = value.asString();
        if (destination == nullptr || trimSpaces(*destination).empty()) {
            throw StepFailure("Output mappings must map child variable names to parent variable names.");
        }
        mappings.push_back({source, *destination});
    }
    std::set<std::string, std::less<>> seen;
    for (const OutputMapping& mapping : mappings) {
        if (!seen.insert(lowercased(mapping.destination)).second) {
            throw StepFailure("Output destination names must be unique.");
        }
    }
    return mappings;
}

} // namespace

void executeInvokeWorkflow(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    std::string path = expandTilde(runner.required(step, "workflowPath", scope));
    if (!path.starts_with('/') && scope.workflowFolder) path = *scope.workflowFolder + "/" + path;
    path = resolvedPath(path);

    if (scope.invocationChain.size() >= kMaxInvocationDepth ||
        std::find(scope.invocationChain.begin(), scope.invocationChain.end(), path) !=
            scope.invocationChain.end()) {
        throw StepFailure("Workflow invocation cycle or nesting limit (16).");
    }
    if (const std::optional<std::size_t> room = stackRoomLeft(); room && *room < kStackRoomForCall)
        throw StepFailure("Invoked workflows are nested too deeply for this run.");

    const Workflow workflow = Workflow::decode(readWorkflowFile(path));
    if (const JSONValue* version = workflow.raw.find("version")) {
        if (const std::optional<std::int64_t> number = version->intValue(); number && *number != 1) {
            throw StepFailure("Unsupported workflow version.");
        }
    }
    if (workflow.activities.empty()) throw StepFailure("Invoked file has no activities.");
    std::vector<RunIssue> issues;
    ActivitySupport::walk(workflow.activities, 0, 0, issues);
    for (const RunIssue& issue : issues) {
        if (issue.blocking) throw StepFailure("Invoked workflow: " + issue.message);
    }

    auto childVariables = std::make_shared<RunVariables>(WorkflowRunner::declaredVariables(workflow));
    markSecureNames(workflow, *childVariables);
    const JSONObject arguments =
        JSONValue::parseObject(WorkflowRunner::raw(step, "arguments").value_or("{}"), "Arguments");
    const std::vector<std::string> callerSecrets = scope.variables->sensitiveValues();
    for (const auto& [name, value] : arguments) {
        if (!childVariables->contains(name)) {
            throw StepFailure("Declare child input '" + name + "' in its workflow first.");
        }
        const std::string* text = value.asString();
        std::string given = text ? scope.variables->resolve(*text) : value.jsonText();
        // A caller's secret handed down stays masked in the called workflow's events too.
        if (std::any_of(callerSecrets.begin(), callerSecrets.end(),
                        [&](const std::string& secret) { return given.find(secret) != std::string::npos; })) {
            childVariables->markSensitive(name);
        }
        childVariables->set(name, std::move(given));
    }
    const std::vector<OutputMapping> mappings =
        parseOutputMappings(WorkflowRunner::raw(step, "outputMappings").value_or("{}"));

    RunScope childScope;
    childScope.variables = childVariables;
    childScope.invocationChain = scope.invocationChain;
    childScope.invocationChain.push_back(path);
    // The called workflow finds its own relative calls next to its file.
    childScope.workflowFolder = parentPath(path);
    runner.executeList(workflow.activities, childScope);
    for (const OutputMapping& mapping : mappings) {
        if (!childVariables->contains(mapping.source)) {
            throw StepFailure("Invoked workflow did not produce '" + mapping.source +
                              "'. No outputs were copied.");
        }
    }
    for (const OutputMapping& mapping : mappings) {
        std::string value = childVariables->get(mapping.source).value_or("");
        // A secret of the called workflow stays masked wherever the caller shows it.
        if (childVariables->isSensitive(mapping.source)) scope.variables->markSensitive(mapping.destination);
        runner.store(mapping.destination, std::move(value), scope);
    }
}

} // namespace vantrel
