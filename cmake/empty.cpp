// Keeps a library that has no unit yet a valid archive.
