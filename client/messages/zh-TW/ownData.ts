import type { MessageTree } from '../types'

export default {
  ownData: {
    retry: '重試',
    backups: {
      title: '本機備份',
      intro: '栗舟每天自動備份一次本機資料，保留最近 7 天和 4 週的備份；每次升級前也會先備份一次。',
      loading: '正在讀取…',
      loadFailed: '備份清單讀取失敗',
      empty: '還沒有備份，稍後會自動產生。',
      notAvailable: '這個服務的資料由服務管理員備份。',
      restoreNotAllowed: '共用服務上的資料不能在這裡還原。',
      restore: '還原',
      restoreOne: '還原 {day} 的{kind}',
      restoring: '正在還原…',
      cancel: '取消',
      confirmTitle: '從備份還原',
      confirm:
        '還原到 {day} 的{kind}？這台電腦上所有帳戶的資料都會回到那時；現在的資料會另存為一份「還原前的資料」。',
      restoreFailed: '備份無法還原，資料保持原樣',
      kind: {
        daily: '每日備份',
        weekly: '每週備份',
        beforeUpdate: '升級前備份',
        beforeRestore: '還原前的資料',
      },
    },
    feed: {
      title: '行事曆訂閱',
      intro:
        '用行事曆 App 訂閱你的待辦計畫（過去 60 天和未來 180 天）。訂閱網址只顯示一次，請像密碼一樣保管。',
      inactive: '未啟用',
      active: '已啟用 · 建立於 {date}',
      lastRead: '最近讀取於 {date}',
      neverRead: '尚未被讀取',
      includeRecords: '同時包含時間記錄',
      create: '產生訂閱網址',
      regenerate: '重新產生網址',
      regenerateConfirm: '重新產生後，舊網址會立即失效，已訂閱的行事曆需要換成新網址。要繼續嗎？',
      revoke: '停用訂閱',
      revokeConfirm: '停用後，已訂閱的行事曆將不再更新。要繼續嗎？',
      urlLabel: '訂閱網址',
      copy: '複製',
      copied: '已複製',
      copyFailed: '複製失敗，請選取網址後手動複製',
      shownOnce: '離開本頁後將無法再次查看此網址。',
      loadFailed: '訂閱狀態讀取失敗',
      actionFailed: '操作失敗，請稍後再試',
    },
  },
} satisfies MessageTree
