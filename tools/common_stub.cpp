// Keeps the tools library non-empty until shared tool code exists.
namespace velmora_tools { int common_stub = 0; }
