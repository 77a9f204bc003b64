// The program of a layer check: it is only linked, never run (see lirvane_layer_check).
int main() {
    return 0;
}
