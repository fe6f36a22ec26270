import type { MessageTree } from '../types'

export default {
  timeRecord: {
    store: {
      fetchFailed: '記録の取得に失敗しました',
      saveFailed: '記録の保存に失敗しました',
      updateFailed: '記録の更新に失敗しました',
      deleteFailed: '記録の削除に失敗しました',
      focusFailed: '集中記録の保存に失敗しました',
      sessionChanged: 'アカウントが切り替わりました。記録を開き直してから保存してください。',
      rangeStale: '記録またはアカウントが更新されました。再読み込みしてください',
      badPaging: '記録のページ情報が無効です',
      incomplete: '記録を最後まで読み込めませんでした。もう一度お試しください',
    },
    location: {
      insecure: '位置情報には HTTPS の安全な接続が必要です',
      unsupported: 'このブラウザーは位置情報に対応していません',
      denied: '位置情報の許可がオフです。アドレスバーから許可してください',
      unavailable: '現在地を取得できません。しばらくしてからお試しください',
      timeout: '現在地の取得がタイムアウトしました。しばらくしてからお試しください',
      other: '現在地を取得できません',
      recorded: '位置を記録済み',
    },
  },
} satisfies MessageTree
