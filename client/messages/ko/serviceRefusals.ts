import type { MessageTree } from '../types'

// The service's refusals by their code, for pages shown in this language.
export default {
  serviceRefusal: {
    CAPTCHA_EXPIRED: '보안 문자가 만료되었습니다. 새로 고치세요',
    CAPTCHA_REQUIRED: '보안 문자를 입력하세요',
    CAPTCHA_WRONG: '보안 문자가 틀렸습니다. 다시 입력하세요',
    CODE_EXPIRED: '코드가 만료되었습니다. 다시 받으세요',
    CODE_REQUIRED: '이메일 코드를 입력하세요',
    WRONG_CODE: '코드가 틀렸습니다. 확인 후 다시 시도하세요',
    INVALID_CODE: '6자리 코드를 입력하세요',
    TOO_MANY_ATTEMPTS: '코드를 너무 많이 틀렸습니다. 다시 받으세요',
    TOO_MANY_REQUESTS: '요청이 너무 많습니다. 잠시 후 다시 시도하세요',
    EMAIL_REQUIRED: '이메일 주소를 입력하세요',
    INVALID_EMAIL: '올바른 이메일 주소를 입력하세요',
    EMAIL_TAKEN: '이미 가입된 이메일입니다. 다른 주소를 쓰거나 로그인하세요',
    EMAIL_NOT_REGISTERED: '가입되지 않은 이메일 주소입니다',
    EMAIL_NOT_VERIFIED: '먼저 이메일 주소를 인증하세요',
    EMAIL_ALREADY_VERIFIED: '이미 인증된 이메일 주소입니다',
    USER_NOT_FOUND: '사용자가 없습니다. 먼저 가입하세요',
    WRONG_CREDENTIALS: '이메일 또는 비밀번호가 틀렸습니다',
    WRONG_PASSWORD: '현재 비밀번호가 틀렸습니다',
    PASSWORD_REQUIRED: '비밀번호를 입력하세요',
    PASSWORD_TOO_SHORT: '비밀번호는 6자 이상이어야 합니다',
    PASSWORD_TOO_LONG: '비밀번호는 128자 이하여야 합니다',
    PASSWORD_MISMATCH: '두 비밀번호가 일치하지 않습니다',
    PASSWORD_NOT_SET: '이 계정에는 아직 비밀번호가 없습니다',
    NICKNAME_REQUIRED: '닉네임을 입력하세요',
    NICKNAME_TOO_LONG: '닉네임은 30자 이하여야 합니다',
    MAIL_NOT_SENT: '메일을 보내지 못했습니다. 잠시 후 다시 시도하세요',
    PROVIDER_UNAVAILABLE:
      '로컬 서비스는 WeChat 로그인을 지원하지 않습니다. 이메일 코드나 비밀번호로 로그인하세요',
    FILE_TOO_LARGE: '이미지는 5MB 이하여야 합니다',
    UNSUPPORTED_TYPE: 'PNG, JPEG, GIF, WebP 이미지만 올릴 수 있습니다',
  },
  transportFailure: {
    unreachable: '서비스에 연결할 수 없습니다. 연결을 확인하거나 잠시 후 다시 시도하세요',
    timeout: '서비스 응답 시간이 초과되었습니다. 잠시 후 다시 시도하세요',
  },
} satisfies MessageTree
