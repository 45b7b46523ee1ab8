# Makes the build copy of the page script engine's sources: duktape.c, duktape.h and duk_config.h as the
# Debian package ships them, with the engine's checks for time, native stack and fatal errors turned on
# (the script host gives the functions they call), the regular-expression step limit lowered to 10^7, the
# time checked inside builtins too: where a string is made and as a regular expression steps (the
# bytecode's time check never runs while one builtin works through a large input), and a call for the host
# to have the next instruction check the limits. The engine throws its errors as C++ exceptions, not by a long
# jump: an error raised inside the host's functions (a limit met where a string is made, memory refused) then
# lets go of the page objects they hold on the way out. Run with -DSRC=<folder of the package's sources>
# -DOUT=<folder of the copy>.
file(READ ${SRC}/duk_config.h config)
foreach(pair
    "#undef DUK_USE_INTERRUPT_COUNTER|#define DUK_USE_INTERRUPT_COUNTER"
    "#undef DUK_USE_EXEC_TIMEOUT_CHECK|#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) zelora_duk_timeout_check(udata)"
    "#undef DUK_USE_NATIVE_STACK_CHECK|#define DUK_USE_NATIVE_STACK_CHECK() zelora_duk_stack_check()"
    "#undef DUK_USE_FATAL_HANDLER|#define DUK_USE_FATAL_HANDLER(udata, msg) zelora_duk_fatal((udata), (msg))"
    "#undef DUK_USE_CPP_EXCEPTIONS|#define DUK_USE_CPP_EXCEPTIONS")
  string(REPLACE "|" ";" parts "${pair}")
  list(GET parts 0 from)
  list(GET parts 1 to)
  string(FIND "${config}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "duk_config.h: '${from}' not found")
  endif()
  string(REPLACE "${from}" "${to}" config "${config}")
endforeach()
string(REPLACE "#endif  /* DUK_CONFIG_H_INCLUDED */" "" config "${config}")
string(APPEND config "
#if defined(__cplusplus)
extern \"C\" {
#endif
duk_bool_t zelora_duk_timeout_check(void* udata);
duk_bool_t zelora_duk_busy_check(void* udata, duk_bool_t often);
void zelora_duk_interrupt_now(struct duk_hthread* ctx);
int zelora_duk_stack_check(void);
void zelora_duk_fatal(void* udata, const char* msg);
#if defined(__cplusplus)
}
#endif
#endif  /* DUK_CONFIG_H_INCLUDED */
")
file(WRITE ${OUT}/duk_config.h.new "${config}")
file(READ ${SRC}/duktape.c engine)
# Replaces the one place `from` in the engine's source by `to` (the texts hold C code, so no lists here).
function(patch_engine from to)
  string(FIND "${engine}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "duktape.c: '${from}' not found")
  endif()
  string(REPLACE "${from}" "${to}" patched "${engine}")
  set(engine "${patched}" PARENT_SCOPE)
endfunction()
patch_engine("#define DUK_RE_EXECUTE_STEPS_LIMIT 1000000000L" "#define DUK_RE_EXECUTE_STEPS_LIMIT 10000000L")
patch_engine("\tres = duk_heap_strtable_intern(thr->heap, str, blen);\n"
"\tif (DUK_UNLIKELY(zelora_duk_busy_check(thr->heap->heap_udata, 1))) {
\t\tthr->interrupt_counter = 0;
\t\tDUK_ERROR_RANGE(thr, \"execution timeout\");
\t\tDUK_WO_NORETURN(return NULL;);
\t}
\tres = duk_heap_strtable_intern(thr->heap, str, blen);\n")
patch_engine("\t\tre_ctx->steps_count++;\n"
"\t\tre_ctx->steps_count++;
\t\tif (DUK_UNLIKELY((re_ctx->steps_count & 0xFFFFUL) == 1UL) &&
\t\t    zelora_duk_busy_check(re_ctx->thr->heap->heap_udata, re_ctx->steps_count == 1UL)) {
\t\t\tre_ctx->thr->interrupt_counter = 0;
\t\t\tDUK_ERROR_RANGE(re_ctx->thr, \"execution timeout\");
\t\t\tDUK_WO_NORETURN(return NULL;);
\t\t}\n")
# A limit that ends the script outside the bytecode (in a builtin, or in the host's objects) has the next
# instruction check the limits, so that a catch in the script cannot go on.
string(APPEND engine "
void zelora_duk_interrupt_now(struct duk_hthread *ctx) {
\tctx->interrupt_counter = 0;
}
")
file(WRITE ${OUT}/duktape.c.new "${engine}")
file(COPY_FILE ${SRC}/duktape.h ${OUT}/duktape.h.new)
foreach(f duk_config.h duktape.c duktape.h)
  file(COPY_FILE ${OUT}/${f}.new ${OUT}/${f} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUT}/${f}.new)
endforeach()
