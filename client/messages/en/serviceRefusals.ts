import type { MessageTree } from '../types'

// The service's refusals by their code, for pages shown in this language.
export default {
  serviceRefusal: {
    CAPTCHA_EXPIRED: 'The captcha has expired; load a new one',
    CAPTCHA_REQUIRED: 'Please enter the captcha',
    CAPTCHA_WRONG: 'Wrong captcha, please try again',
    CODE_EXPIRED: 'The code has expired; request a new one',
    CODE_REQUIRED: 'Please enter the e-mail code',
    WRONG_CODE: 'Wrong code, please check it and try again',
    INVALID_CODE: 'Please enter the 6-digit code',
    TOO_MANY_ATTEMPTS: 'Too many wrong codes; request a new one',
    TOO_MANY_REQUESTS: 'Too many requests; please try again later',
    EMAIL_REQUIRED: 'Please enter your e-mail address',
    INVALID_EMAIL: 'Please enter a valid e-mail address',
    EMAIL_TAKEN: 'This e-mail is already registered; use another one or sign in',
    EMAIL_NOT_REGISTERED: 'This e-mail address is not registered',
    EMAIL_NOT_VERIFIED: 'Please verify your e-mail address first',
    EMAIL_ALREADY_VERIFIED: 'This e-mail address is already verified',
    USER_NOT_FOUND: 'No such user; please register first',
    WRONG_CREDENTIALS: 'Wrong e-mail or password, please check and try again',
    WRONG_PASSWORD: 'The current password is wrong',
    PASSWORD_REQUIRED: 'Please enter the password',
    PASSWORD_TOO_SHORT: 'The password needs at least 6 characters',
    PASSWORD_TOO_LONG: 'The password may have at most 128 characters',
    PASSWORD_MISMATCH: 'The two passwords do not match',
    PASSWORD_NOT_SET: 'This account has no password yet',
    NICKNAME_REQUIRED: 'Please enter a nickname',
    NICKNAME_TOO_LONG: 'The nickname may have at most 30 characters',
    MAIL_NOT_SENT: 'The mail could not be sent; please try again later',
    PROVIDER_UNAVAILABLE:
      'The local service does not offer WeChat sign-in; use an e-mail code or your password',
    FILE_TOO_LARGE: 'The image may be at most 5 MB',
    UNSUPPORTED_TYPE: 'Only PNG, JPEG, GIF or WebP images can be uploaded',
  },
  transportFailure: {
    unreachable: 'The service cannot be reached; check the connection or try again later',
    timeout: 'The service took too long to answer; please try again later',
  },
} satisfies MessageTree
