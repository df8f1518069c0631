// Keeps the campaign library non-empty until its first sources land.
