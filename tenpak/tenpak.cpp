// The companion library's exported functions are added here; each is bound by name at the
// moment of the call and answers through buffers that the caller owns.
