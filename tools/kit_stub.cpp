// Keeps the data-kit library non-empty while it has no writers.
