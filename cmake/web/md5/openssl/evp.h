/* The one digest call the game makes through libcrypto (EVP_Digest with
 * MD5), for the browser build, which links no libcrypto. Same names and
 * meaning, implemented in md5.c. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define EVP_MAX_MD_SIZE 64

typedef struct convoy_evp_md EVP_MD;
typedef struct convoy_engine ENGINE;

const EVP_MD* EVP_md5(void);
/* Writes the digest of count bytes at data to md (*size bytes); 1 on success. */
int EVP_Digest(const void* data, size_t count, unsigned char* md, unsigned int* size, const EVP_MD* type, ENGINE* impl);

#ifdef __cplusplus
}
#endif
