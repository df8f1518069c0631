// Keeps the shell library non-empty until its first Part lands.
