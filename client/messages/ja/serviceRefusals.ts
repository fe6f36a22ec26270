import type { MessageTree } from '../types'

// The service's refusals by their code, for pages shown in this language.
export default {
  serviceRefusal: {
    CAPTCHA_EXPIRED: '画像認証の有効期限が切れました。更新してください',
    CAPTCHA_REQUIRED: '画像認証を入力してください',
    CAPTCHA_WRONG: '画像認証が違います。もう一度入力してください',
    CODE_EXPIRED: 'コードの有効期限が切れました。再取得してください',
    CODE_REQUIRED: 'メールのコードを入力してください',
    WRONG_CODE: 'コードが違います。確認してもう一度お試しください',
    INVALID_CODE: '6桁のコードを入力してください',
    TOO_MANY_ATTEMPTS: 'コードの誤りが多すぎます。再取得してください',
    TOO_MANY_REQUESTS: 'リクエストが多すぎます。しばらくしてからお試しください',
    EMAIL_REQUIRED: 'メールアドレスを入力してください',
    INVALID_EMAIL: '有効なメールアドレスを入力してください',
    EMAIL_TAKEN: 'このメールアドレスは登録済みです。別のアドレスを使うかログインしてください',
    EMAIL_NOT_REGISTERED: 'このメールアドレスは登録されていません',
    EMAIL_NOT_VERIFIED: '先にメールアドレスを確認してください',
    EMAIL_ALREADY_VERIFIED: 'このメールアドレスは確認済みです',
    USER_NOT_FOUND: 'ユーザーが存在しません。先に登録してください',
    WRONG_CREDENTIALS: 'メールアドレスまたはパスワードが違います',
    WRONG_PASSWORD: '現在のパスワードが違います',
    PASSWORD_REQUIRED: 'パスワードを入力してください',
    PASSWORD_TOO_SHORT: 'パスワードは6文字以上にしてください',
    PASSWORD_TOO_LONG: 'パスワードは128文字以内にしてください',
    PASSWORD_MISMATCH: '2つのパスワードが一致しません',
    PASSWORD_NOT_SET: 'このアカウントにはまだパスワードがありません',
    NICKNAME_REQUIRED: 'ニックネームを入力してください',
    NICKNAME_TOO_LONG: 'ニックネームは30文字以内にしてください',
    MAIL_NOT_SENT: 'メールを送信できませんでした。しばらくしてからお試しください',
    PROVIDER_UNAVAILABLE:
      'ローカルサービスは WeChat ログインに対応していません。メールのコードかパスワードでログインしてください',
    FILE_TOO_LARGE: '画像は5MB以下にしてください',
    UNSUPPORTED_TYPE: 'PNG、JPEG、GIF、WebP の画像のみアップロードできます',
  },
  transportFailure: {
    unreachable: 'サービスに接続できません。接続を確認するか、しばらくしてからお試しください',
    timeout: 'サービスの応答がタイムアウトしました。しばらくしてからお試しください',
  },
} satisfies MessageTree
