/* Shared by main.c and util.c, so the compiler checks call and definition against one prototype. */
int util_answer(void);
