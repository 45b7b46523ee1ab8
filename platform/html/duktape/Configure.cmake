# Makes the build copy of the page script engine's sources: duktape.c, duktape.h and duk_config.h as the
# Debian package ships them, with the engine's checks for time, native stack and fatal errors turned on
# (the script host gives the functions they call) and the regular-expression step limit lowered to 10^7,
# since the time check never interrupts a regular expression. Run with -DSRC=<folder of the package's
# sources> -DOUT=<folder of the copy>.
file(READ ${SRC}/duk_config.h config)
foreach(pair
    "#undef DUK_USE_INTERRUPT_COUNTER|#define DUK_USE_INTERRUPT_COUNTER"
    "#undef DUK_USE_EXEC_TIMEOUT_CHECK|#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) zelora_duk_timeout_check(udata)"
    "#undef DUK_USE_NATIVE_STACK_CHECK|#define DUK_USE_NATIVE_STACK_CHECK() zelora_duk_stack_check()"
    "#undef DUK_USE_FATAL_HANDLER|#define DUK_USE_FATAL_HANDLER(udata, msg) zelora_duk_fatal((udata), (msg))")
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
int zelora_duk_stack_check(void);
void zelora_duk_fatal(void* udata, const char* msg);
#if defined(__cplusplus)
}
#endif
#endif  /* DUK_CONFIG_H_INCLUDED */
")
file(WRITE ${OUT}/duk_config.h.new "${config}")
file(READ ${SRC}/duktape.c engine)
string(FIND "${engine}" "#define DUK_RE_EXECUTE_STEPS_LIMIT 1000000000L" at)
if(at EQUAL -1)
  message(FATAL_ERROR "duktape.c: the regular-expression step limit was not found")
endif()
string(REPLACE "#define DUK_RE_EXECUTE_STEPS_LIMIT 1000000000L" "#define DUK_RE_EXECUTE_STEPS_LIMIT 10000000L"
       engine "${engine}")
file(WRITE ${OUT}/duktape.c.new "${engine}")
file(COPY_FILE ${SRC}/duktape.h ${OUT}/duktape.h.new)
foreach(f duk_config.h duktape.c duktape.h)
  file(COPY_FILE ${OUT}/${f}.new ${OUT}/${f} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUT}/${f}.new)
endforeach()
