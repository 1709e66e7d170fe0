// Placeholder until this subsystem lands; replaced by its real implementation.
int main() { return 0; }
