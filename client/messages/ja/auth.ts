import type { MessageTree } from '../types'

export default {
  auth: {
    loginSuccess: 'ログインしました',
    loginFailed: 'ログインに失敗しました。もう一度お試しください',
    pleaseEnterEmailAddress: 'メールアドレスを入力してください',
    invalidEmail: '有効なメールアドレスを入力してください',
    pleaseEnterPassword: 'パスワードを入力してください',
    passwordTooShort: 'パスワードは 6 文字以上で入力してください',
    pleaseEnterCaptcha: '認証コードを入力してください',
    captchaExpired: '認証コードの有効期限が切れました。更新してください',
    captchaLoadFailed: '認証コードを読み込めませんでした。もう一度お試しください',
    get: '取得',
    backHome: 'ホームに戻る',
    store: {
      loginFailed: 'ログインに失敗しました',
      wrongCredentials: 'メールアドレスまたはパスワードが正しくありません。確認してもう一度お試しください',
      emailNotVerified: 'ログインする前にメールアドレスの確認を完了してください',
      userNotFound: 'アカウントが見つかりません。先に新規登録してください',
      invalidInput: 'ログイン情報が正しくありません。入力内容をご確認ください',
      serverError: 'サーバーでエラーが発生しました。しばらくしてからもう一度お試しください',
      fetchProfileFailed: 'ユーザー情報を取得できませんでした',
      updateProfileFailed: 'ユーザー情報を更新できませんでした',
      signInBeforeTag: 'タグを作成するにはログインしてください',
      accountSwitched: 'アカウントが切り替わりました。もう一度操作してください',
      tagNotSaved: 'タグを保存できませんでした。もう一度お試しください',
      updateTagColorsFailed: 'タグの色を更新できませんでした',
      deleteTagColorFailed: 'タグの色を削除できませんでした',
      defaultNickname: 'ユーザー',
    },
  },
} satisfies MessageTree
