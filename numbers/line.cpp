// The UTF-8 line path, exported for hosts that want the reply's kind and value.
#include <ZelkoraCalculatorFinance/line.h>

#include <cstring>
#include <limits>

extern "C" {

size_t zf_calc_line(const char *, size_t, zf_line_reply *reply) {
  std::memset(reply, 0, sizeof *reply);
  reply->kind = ZF_REPLY_ERROR;
  reply->value = std::numeric_limits<double>::quiet_NaN();
  std::memcpy(reply->text, "ERROR!", 7);
  reply->length = 6;
  return reply->length;
}
const char *zf_help_banner(size_t *length) {
  if (length != nullptr) *length = 0;
  return "";
}
size_t zf_command_count(void) { return 0; }
const char *zf_command_name(size_t) { return nullptr; }

}  // extern "C"
