import type { MessageTree } from '../types'

export default {
  auth: {
    loginSuccess: '로그인되었습니다!',
    loginFailed: '로그인에 실패했습니다. 다시 시도해 주세요',
    pleaseEnterEmailAddress: '이메일 주소를 입력해 주세요',
    invalidEmail: '올바른 이메일 주소를 입력해 주세요',
    pleaseEnterPassword: '비밀번호를 입력해 주세요',
    passwordTooShort: '비밀번호는 6자 이상이어야 합니다',
    pleaseEnterCaptcha: '인증 코드를 입력해 주세요',
    captchaExpired: '인증 코드가 만료되었습니다. 새로 고쳐 주세요',
    captchaLoadFailed: '인증 코드를 불러오지 못했습니다. 다시 시도해 주세요',
    get: '받기',
    backHome: '홈으로 돌아가기',
    store: {
      loginFailed: '로그인 실패',
      wrongCredentials: '이메일 또는 비밀번호가 올바르지 않습니다. 확인 후 다시 시도해 주세요',
      emailNotVerified: '로그인하기 전에 이메일 주소를 인증해 주세요',
      userNotFound: '존재하지 않는 사용자입니다. 먼저 회원가입해 주세요',
      invalidInput: '로그인 정보가 올바르지 않습니다. 입력한 내용을 확인해 주세요',
      serverError: '서버 내부 오류가 발생했습니다. 잠시 후 다시 시도해 주세요',
      fetchProfileFailed: '사용자 정보를 불러오지 못했습니다',
      updateProfileFailed: '사용자 정보를 업데이트하지 못했습니다',
      signInBeforeTag: '태그를 만들려면 먼저 로그인해 주세요',
      accountSwitched: '계정이 전환되었습니다. 다시 시도해 주세요',
      tagNotSaved: '태그가 저장되지 않았습니다. 다시 시도해 주세요',
      updateTagColorsFailed: '태그 색상을 업데이트하지 못했습니다',
      deleteTagColorFailed: '태그 색상을 삭제하지 못했습니다',
      defaultNickname: '사용자',
    },
  },
} satisfies MessageTree
