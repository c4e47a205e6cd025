#version 330 core
// The depth pre-pass writes depth only.
void main() {
}
