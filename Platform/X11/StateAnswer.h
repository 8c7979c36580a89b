// Platform/X11/StateAnswer.h: a state of an accessible object read from its application's answer.
#pragma once

#include <optional>

typedef struct DBusMessage DBusMessage;

namespace vantrel {

/// Whether the state set of a `GetState` answer (32-bit words, the first holding the states 0 to 31)
/// holds the AT-SPI state numbered `state`; false for a state beyond the words given. Nothing when the
/// message is no method return of one such array, or `state` is negative. Any application writes these
/// answers, so nothing in one is taken on trust.
[[nodiscard]] std::optional<bool> stateAnswered(DBusMessage* reply, int state);

} // namespace vantrel
