import type { MessageTree } from '../types'

export default {
  auth: {
    loginSuccess: '登入成功！',
    loginFailed: '登入失敗，請重試',
    pleaseEnterEmailAddress: '請輸入電子郵件地址',
    invalidEmail: '請輸入有效的電子郵件地址',
    pleaseEnterPassword: '請輸入密碼',
    passwordTooShort: '密碼長度不能少於 6 位',
    pleaseEnterCaptcha: '請輸入驗證碼',
    captchaExpired: '驗證碼已過期，請重新整理驗證碼',
    captchaLoadFailed: '驗證碼載入失敗，請重試',
    get: '取得',
    backHome: '返回首頁',
    store: {
      loginFailed: '登入失敗',
      wrongCredentials: '電子郵件或密碼錯誤，請檢查後重試',
      emailNotVerified: '請先驗證您的電子郵件地址後再登入',
      userNotFound: '使用者不存在，請先註冊帳號',
      invalidInput: '登入資訊不正確，請檢查輸入內容',
      serverError: '伺服器內部錯誤，請稍後再試',
      fetchProfileFailed: '取得使用者資訊失敗',
      updateProfileFailed: '更新使用者資訊失敗',
      signInBeforeTag: '請先登入後再新增標籤',
      accountSwitched: '帳號已切換，請重新操作',
      tagNotSaved: '標籤未儲存，請重試',
      updateTagColorsFailed: '更新標籤顏色失敗',
      deleteTagColorFailed: '刪除標籤顏色失敗',
      defaultNickname: '使用者',
    },
  },
} satisfies MessageTree
