// Runner/SecureNamesInternal.h: marking a workflow's secure declared names in a store (this folder only).
#pragma once

namespace vantrel {

class RunVariables;
struct Workflow;

/// Marks every name declared with `isSecure` true as sensitive in `variables`, disabled and empty
/// entries included, so their values are masked in events from the first step on. Used at the start
/// of a run and of a called workflow.
void markSecureNames(const Workflow& workflow, RunVariables& variables);

} // namespace vantrel
