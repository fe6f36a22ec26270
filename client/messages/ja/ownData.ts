import type { MessageTree } from '../types'

export default {
  ownData: {
    retry: '再試行',
    backups: {
      title: 'このパソコンのバックアップ',
      intro:
        '栗舟はこのパソコンのデータを毎日1回バックアップし、直近7日分と4週分を保存します。アップデートの前にもバックアップを作成します。',
      loading: '読み込み中…',
      loadFailed: 'バックアップの一覧を読み込めませんでした',
      empty: 'まだバックアップがありません。まもなく自動で作成されます。',
      notAvailable: 'このサービスのデータは管理者がバックアップしています。',
      restoreNotAllowed: '共有サービスのデータはここでは復元できません。',
      restore: '復元',
      restoreOne: '{day}の{kind}を復元',
      restoring: '復元中…',
      cancel: 'キャンセル',
      confirmTitle: 'バックアップから復元',
      confirm:
        '{day}の{kind}に復元しますか？このパソコンのすべてのアカウントのデータがその時点に戻ります。現在のデータは「復元前のデータ」として保存されます。',
      restoreFailed: 'バックアップを復元できませんでした。データは変更されていません',
      kind: {
        daily: '毎日のバックアップ',
        weekly: '毎週のバックアップ',
        beforeUpdate: 'アップデート前のバックアップ',
        beforeRestore: '復元前のデータ',
      },
    },
    feed: {
      title: 'カレンダー購読',
      intro:
        'カレンダーアプリでToDoの予定（過去60日と今後180日）を購読できます。購読アドレスは一度だけ表示されます。パスワードのように保管してください。',
      inactive: 'オフ',
      active: 'オン · {date}に作成',
      lastRead: '最終読み込み {date}',
      neverRead: 'まだ読み込まれていません',
      includeRecords: '時間記録も含める',
      create: 'アドレスを作成',
      regenerate: 'アドレスを作り直す',
      regenerateConfirm:
        '作り直すと古いアドレスはすぐに使えなくなり、購読中のカレンダーには新しいアドレスが必要です。続けますか？',
      revoke: '購読をオフにする',
      revokeConfirm: 'オフにすると、購読中のカレンダーは更新されなくなります。続けますか？',
      urlLabel: '購読アドレス',
      copy: 'コピー',
      copied: 'コピーしました',
      copyFailed: 'コピーできませんでした。アドレスを選択して手動でコピーしてください',
      shownOnce: 'このページを離れると、アドレスは再表示できません。',
      loadFailed: '購読の状態を読み込めませんでした',
      actionFailed: '操作に失敗しました。しばらくしてからもう一度お試しください',
    },
  },
} satisfies MessageTree
