# Applies GPVI_SANITIZE to every target defined after this point.
if(GPVI_SANITIZE)
  list(JOIN GPVI_SANITIZE "," gpvi_sanitize_list)
  add_compile_options(-fsanitize=${gpvi_sanitize_list} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${gpvi_sanitize_list})
endif()
