// Anchor for a target that has no sources of its own yet.
