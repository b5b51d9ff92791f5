-- The member database as the program sees it: one procedure per thing the program
-- asks. They run with the rights of vantorel_definer, an account that cannot log
-- in; the program's account may only call them (db/app-account.sql). Loaded after
-- db/schema.sql by scripts/memberdb; safe to load again.
USE CustomerDB;

CREATE USER IF NOT EXISTS 'vantorel_definer'@'localhost' ACCOUNT LOCK;
ALTER USER 'vantorel_definer'@'localhost' ACCOUNT LOCK;
GRANT SELECT, INSERT, UPDATE ON CustomerDB.Customer TO 'vantorel_definer'@'localhost';
GRANT SELECT, INSERT, UPDATE ON CustomerDB.AuthLog TO 'vantorel_definer'@'localhost';
GRANT SELECT, INSERT, UPDATE, DELETE ON CustomerDB.LoginFailure TO 'vantorel_definer'@'localhost';
-- A routine runs only while its definer may run it, and these call each other.
GRANT EXECUTE ON CustomerDB.* TO 'vantorel_definer'@'localhost';

DELIMITER //

-- A wrong password for the member: the fifth in a row locks the ID for a minute.
-- A lock that has run out starts the count again.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost'
PROCEDURE vt_count_failure(IN p_customer_id INT UNSIGNED)
  SQL SECURITY DEFINER MODIFIES SQL DATA
BEGIN
  INSERT INTO LoginFailure (customer_id, failures, locked_until) VALUES (p_customer_id, 1, NULL)
  ON DUPLICATE KEY UPDATE
    failures = IF(locked_until IS NOT NULL AND locked_until <= NOW(), 1, failures + 1),
    -- Sees the count just set above.
    locked_until = IF(failures >= 5, NOW() + INTERVAL 1 MINUTE, NULL);
END//

CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost'
FUNCTION vt_is_locked(p_customer_id INT UNSIGNED) RETURNS BOOL
  SQL SECURITY DEFINER READS SQL DATA
BEGIN
  RETURN EXISTS (SELECT 1 FROM LoginFailure WHERE customer_id = p_customer_id AND locked_until > NOW());
END//

-- Sign in: the ID compared byte for byte, the password's digest. Answers one row:
-- outcome Accepted, WrongCredentials, NotActive (with the stored status) or
-- Locked; never a digest.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost'
PROCEDURE vt_sign_in(IN p_user_id VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
                     IN p_password VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
  SQL SECURITY DEFINER MODIFIES SQL DATA
BEGIN
  DECLARE v_id INT UNSIGNED DEFAULT NULL;
  DECLARE v_password CHAR(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
  DECLARE v_status VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_id = NULL;
  -- CAST AS BINARY makes the comparison exact while the index on user_id is still used.
  SELECT id, password, status INTO v_id, v_password, v_status
    FROM Customer WHERE user_id = CAST(p_user_id AS BINARY) LIMIT 1;
  IF v_id IS NULL THEN
    SELECT 'WrongCredentials' AS outcome, CAST(NULL AS CHAR) AS status;
  ELSEIF vt_is_locked(v_id) THEN
    SELECT 'Locked' AS outcome, CAST(NULL AS CHAR) AS status;
  ELSEIF v_password <> p_password THEN
    CALL vt_count_failure(v_id);
    SELECT 'WrongCredentials' AS outcome, CAST(NULL AS CHAR) AS status;
  ELSE
    DELETE FROM LoginFailure WHERE customer_id = v_id;
    IF CAST(v_status AS BINARY) = 'Active' THEN
      SELECT 'Accepted' AS outcome, CAST(NULL AS CHAR) AS status;
    ELSE
      SELECT 'NotActive' AS outcome, v_status AS status;
    END IF;
  END IF;
END//

-- Whether an ID is taken, compared as the unique key compares (case-insensitive).
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost'
PROCEDURE vt_user_id_taken(IN p_user_id VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
  SQL SECURITY DEFINER READS SQL DATA
BEGIN
  SELECT EXISTS (SELECT 1 FROM Customer WHERE user_id = p_user_id) AS taken;
END//

CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost'
PROCEDURE vt_phone_registered(IN p_phone VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
  SQL SECURITY DEFINER READS SQL DATA
BEGIN
  SELECT EXISTS (SELECT 1 FROM Customer WHERE phone = p_phone) AS registered;
END//

-- A new member, "Active"; the password comes as its digest. A duplicate ID fails
-- with the server's own text.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost'
PROCEDURE vt_sign_up(IN p_name VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
                     IN p_user_id VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
                     IN p_password VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
                     IN p_phone VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
                     IN p_mail VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
  SQL SECURITY DEFINER MODIFIES SQL DATA
BEGIN
  INSERT INTO Customer (name, user_id, password, phone, status, note2, note3, note4)
  VALUES (p_name, p_user_id, p_password, p_phone, 'Active', p_mail, '', '');
END//

-- The ID of the first member with this phone or mail address; an empty field
-- matches nothing. No row when nobody matches.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost'
PROCEDURE vt_find_user_id(IN p_phone VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
                          IN p_mail VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
  SQL SECURITY DEFINER READS SQL DATA
BEGIN
  SELECT user_id FROM Customer
   WHERE (phone = p_phone AND phone <> '') OR (note2 = p_mail AND note2 <> '')
   LIMIT 1;
END//

-- A temporary password (its digest) for the member with this ID and phone, at most
-- once a server day. Meant to run inside the caller's transaction: the row stays
-- locked, and the password and the day's mark take effect only when the caller
-- commits (after the SMS went out). A second request meanwhile fails at once.
-- Answers outcome NoSuchAccount, AlreadyToday or Issued.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost'
PROCEDURE vt_issue_temporary_password(
    IN p_user_id VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN p_phone VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN p_password VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
  SQL SECURITY DEFINER MODIFIES SQL DATA
BEGIN
  DECLARE v_found BOOL DEFAULT FALSE;
  DECLARE v_last_day VARCHAR(10) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
  DECLARE v_wait BIGINT UNSIGNED DEFAULT @@SESSION.innodb_lock_wait_timeout;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_found = FALSE;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET SESSION innodb_lock_wait_timeout = v_wait;
    RESIGNAL;
  END;
  -- NOWAIT, which a procedure may not write: a row another request holds fails at once.
  SET SESSION innodb_lock_wait_timeout = 0;
  SELECT TRUE, note3 INTO v_found, v_last_day FROM Customer
   WHERE user_id = p_user_id AND phone = p_phone LIMIT 1 FOR UPDATE;
  SET SESSION innodb_lock_wait_timeout = v_wait;
  IF NOT v_found THEN
    SELECT 'NoSuchAccount' AS outcome;
  ELSEIF v_last_day = CAST(CURDATE() AS CHAR) THEN
    SELECT 'AlreadyToday' AS outcome;
  ELSE
    UPDATE Customer SET password = p_password, note3 = CURDATE()
     WHERE user_id = p_user_id AND phone = p_phone;
    SELECT 'Issued' AS outcome;
  END IF;
END//

-- A new password when the old one is right; wrong ones count towards the lock.
-- Answers outcome Changed, WrongPassword or Locked.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost'
PROCEDURE vt_change_password(IN p_user_id VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
                             IN p_old_password VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
                             IN p_new_password VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
  SQL SECURITY DEFINER MODIFIES SQL DATA
BEGIN
  DECLARE v_id INT UNSIGNED DEFAULT NULL;
  DECLARE v_password CHAR(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_id = NULL;
  SELECT id, password INTO v_id, v_password FROM Customer WHERE user_id = p_user_id LIMIT 1;
  IF v_id IS NULL THEN
    SELECT 'WrongPassword' AS outcome;
  ELSEIF vt_is_locked(v_id) THEN
    SELECT 'Locked' AS outcome;
  ELSEIF v_password <> p_old_password THEN
    CALL vt_count_failure(v_id);
    SELECT 'WrongPassword' AS outcome;
  ELSE
    UPDATE Customer SET password = p_new_password WHERE id = v_id;
    DELETE FROM LoginFailure WHERE customer_id = v_id;
    SELECT 'Changed' AS outcome;
  END IF;
END//

-- One code request per device every five minutes, either way on the clock, the
-- time the caller's PC gives. Records the request and answers granted = 1 in one
-- statement, so two windows asking at once cannot both be granted.
CREATE OR REPLACE DEFINER = 'vantorel_definer'@'localhost'
PROCEDURE vt_claim_code_request(IN p_device VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
                                IN p_phone VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
                                IN p_now DATETIME)
  SQL SECURITY DEFINER MODIFIES SQL DATA
BEGIN
  INSERT INTO AuthLog (IPAddress, PhoneNumber, LastAuthTime) VALUES (p_device, p_phone, p_now)
  ON DUPLICATE KEY UPDATE
    PhoneNumber = IF(ABS(TIMESTAMPDIFF(SECOND, LastAuthTime, VALUES(LastAuthTime))) >= 300,
                     VALUES(PhoneNumber), PhoneNumber),
    LastAuthTime = IF(ABS(TIMESTAMPDIFF(SECOND, LastAuthTime, VALUES(LastAuthTime))) >= 300,
                      VALUES(LastAuthTime), LastAuthTime);
  SELECT ROW_COUNT() > 0 AS granted;
END//

DELIMITER ;

