// The console host.
