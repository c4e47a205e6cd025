// The image unchanged: what an inactive pass does.
void main() {
    frag_color = texture(_MainTex, v_uv);
}
