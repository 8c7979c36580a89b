// DesktopActivities/HotkeyChords.h: the chords a hotkey step presses.
#pragma once

#include "VantrelCore/Document/KeyChord.h"

#include <vector>

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

/// The chords of the step's "keys", in order: a JSON array's scalar elements joined with "+" (not
/// resolved), or else the text with its placeholders resolved; trimmed of spaces and tabs, split at
/// ",", each non-empty piece parsed by `KeyChord::parse` (pieces naming no key are dropped). Unless
/// the step's "platform" is exactly "macos", a chord with Control and without Command gets Command in
/// place of Control: elsewhere Control is the shortcut key.
///
/// Throws StepFailure "Choose at least one key for the shortcut." when no chord results, and
/// "Unknown key “<key>”." for the first key that is neither in the key table nor one character.
[[nodiscard]] std::vector<KeyChord> hotkeyChords(const WorkflowRunner& runner, const Activity& step,
                                                 const RunScope& scope);

} // namespace vantrel
