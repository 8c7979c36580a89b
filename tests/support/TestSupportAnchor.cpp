// Keeps the test-support library non-empty before any fixture exists.
namespace vantrel::testing_support {
int anchor() { return 0; }
}  // namespace vantrel::testing_support
