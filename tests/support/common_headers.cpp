// Carries the tests' precompiled headers; every test's own sources include what they use.
